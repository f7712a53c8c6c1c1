// The portal offer: the three answers the portal shows on its buttons, and the offer built from
// the server's manifests and properties.
#include "QtClient/Catalog.h"

#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <gtest/gtest.h>

namespace {

using KF = gpb_kiosk::KioskFileset;
using KI = gpb_kiosk::KioskInfo;

// Builds a manifest entry with just the fields the rules below read. Dependencies are stored as
// bare revision ids, so an entry can name a fileset that was not offered.
KF entry(uint revision, KF::Status status, KI::KioskFilesetType type = KI::TypeNormalFileset,
         std::initializer_list<uint> dependencies = {})
{
    KF f;
    f.set_fileset_revision_id(revision);
    f.set_status(status);
    f.mutable_kiosk_info()->set_fileset_type(type);
    for (uint d : dependencies)
        f.add_dependencies()->set_fileset_revision_id(d);
    return f;
}

// Works on the process-wide catalogue and replaces its enrolment check with a flag of the fixture,
// so the answers do not depend on the machine the test runs on.
class PortalButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog = HX::Catalog::instance();
        // The hook reads the flag at the moment of the call, so a test may change enrolled halfway
        // through and the next answer follows it.
        catalog->operationsForTests.isMDMEnrolled = [this] { return enrolled; };
    }
    // The lambda holds this fixture's address, while the catalogue outlives the fixture; left in
    // place, a later call would reach a destroyed object.
    void TearDown() override { catalog->operationsForTests.isMDMEnrolled = nullptr; }

    // Stored under the revision id: offering a revision again replaces the earlier entry, which
    // the cycle test uses to give revision 2 a second dependency.
    void offer(const KF& f) { catalog->_kioskFilesets[f.fileset_revision_id()] = f; }

    HX::Catalog* catalog = nullptr;
    bool enrolled = false;
};

// Asks about each entry directly, without offering it. None has dependencies, so status, update
// flag, type and enrolment alone decide.
TEST_F(PortalButtons, InstallabilityTakesTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        KF fileset;
        bool updateAvailable;
        bool enrolled;
        KF::KiokInstallability expected;
    };
    // The rows pin the order of the rules. An installed profile without an update is Installed
    // even when the device is not enrolled; with an update available that first rule no longer
    // applies, and the same profile falls through to DeviceRequiresMDMEnrolment. The iOS app is
    // the App Store type that needs no enrolment here.
    const Row rows[] = {
        {"installed", entry(10, KF::INSTALLED), false, false, KF::Installed},
        {"app store installed", entry(10, KF::APP_STORE_INSTALLED), false, false, KF::Installed},
        {"installed with an update is installable", entry(10, KF::INSTALLED), true, true, KF::Installable},
        {"installed profile needing enrolment wins over enrolment", entry(10, KF::INSTALLED, KI::TypeProfile),
         false, false, KF::Installed},
        {"mac app, not enrolled", entry(10, KF::NOT_INSTALLED, KI::TypeAppStoreMacApp), false, false,
         KF::DeviceRequiresMDMEnrolment},
        {"book, not enrolled", entry(10, KF::NOT_INSTALLED, KI::TypeAppStoreBook), false, false,
         KF::DeviceRequiresMDMEnrolment},
        {"universal app, not enrolled", entry(10, KF::NOT_INSTALLED, KI::TypeAppStoreUniversalApp), false, false,
         KF::DeviceRequiresMDMEnrolment},
        {"profile, not enrolled", entry(10, KF::NOT_INSTALLED, KI::TypeProfile), false, false,
         KF::DeviceRequiresMDMEnrolment},
        {"update of an installed profile, not enrolled", entry(10, KF::INSTALLED, KI::TypeProfile), true, false,
         KF::DeviceRequiresMDMEnrolment},
        {"iOS app, not enrolled", entry(10, KF::NOT_INSTALLED, KI::TypeAppStoreiOSApp), false, false,
         KF::Installable},
        {"profile, enrolled", entry(10, KF::NOT_INSTALLED, KI::TypeProfile), false, true, KF::Installable},
        {"plain fileset", entry(10, KF::NOT_INSTALLED), false, false, KF::Installable},
        {"failed install", entry(10, KF::INSTALL_FAILED), false, false, KF::Installable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        enrolled = row.enrolled;
        // The table is const, so the update flag goes onto a copy of the row's fileset.
        KF f = row.fileset;
        f.set_update_available(row.updateAvailable);
        EXPECT_EQ(catalog->filesetInstallability(f), row.expected);
    }
}

// Dependencies are looked up by revision id among the offered filesets, and a blocker further down
// counts for each fileset above it.
TEST_F(PortalButtons, AnOfferedDependencyThatCannotBeInstalledBlocksItsTopFileset)
{
    // 30 -> 20 -> 10 (a profile, not enrolled); 40 depends on 99, which is not offered.
    offer(entry(10, KF::NOT_INSTALLED, KI::TypeProfile));
    offer(entry(20, KF::NOT_INSTALLED, KI::TypeNormalFileset, {10}));
    offer(entry(30, KF::NOT_INSTALLED, KI::TypeNormalFileset, {20}));
    offer(entry(40, KF::NOT_INSTALLED, KI::TypeNormalFileset, {99}));
    // Mixes the two kinds of dependency that must pass: 40 is itself installable, and 60 is a
    // profile that would need enrolment but is already installed.
    offer(entry(50, KF::NOT_INSTALLED, KI::TypeNormalFileset, {40, 60}));
    offer(entry(60, KF::INSTALLED, KI::TypeProfile));

    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(20)), KF::DependencyIsNotInstallable);
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(30)), KF::DependencyIsNotInstallable)
        << "the answer goes up the chain";
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(40)), KF::Installable)
        << "a dependency outside the portal does not count";
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(50)), KF::Installable)
        << "installable and installed dependencies pass";

    // Enrolment makes profile 10 installable, which frees 20 and then 30. Nothing is offered
    // again, so the answer has to be worked out anew at each call.
    enrolled = true;
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(30)), KF::Installable);
}

// Following dependencies blindly would never end on 1 -> 2 -> 1 or on 3 -> 3. A fileset met again
// on the way must not count as a blocker either, or the whole cycle would be uninstallable.
TEST_F(PortalButtons, DependencyCyclesEndAndOnlyRealBlockersCount)
{
    offer(entry(1, KF::NOT_INSTALLED, KI::TypeNormalFileset, {2}));
    offer(entry(2, KF::NOT_INSTALLED, KI::TypeNormalFileset, {1}));
    offer(entry(3, KF::NOT_INSTALLED, KI::TypeNormalFileset, {3}));
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(1)), KF::Installable);
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(3)), KF::Installable);

    // A blocker inside the cycle still blocks everyone on it.
    offer(entry(2, KF::NOT_INSTALLED, KI::TypeNormalFileset, {1, 4}));
    // A book on a device that is not enrolled is the blocker. Revision 2 depends on it directly,
    // and 1 reaches it through 2, so both are refused although each also leads back to the other.
    offer(entry(4, KF::NOT_INSTALLED, KI::TypeAppStoreBook));
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(1)), KF::DependencyIsNotInstallable);
    EXPECT_EQ(catalog->filesetInstallability(catalog->_kioskFilesets.at(2)), KF::DependencyIsNotInstallable);
}

// Removal has its own order of rules: not installed, then enrolment, then an installed dependent,
// then whether the package can be removed.
TEST_F(PortalButtons, UninstallabilityTakesTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        KF fileset;
        bool package;
        bool uninstallable;
        bool dependentInstalled;
        bool enrolled;
        KF::KiokInstallability expected;
    };
    // Some rows satisfy two rules at once to show which one wins. The profile that is not enrolled
    // also has an installed dependent, yet enrolment is reported; the package with an installed
    // dependent also cannot be removed, yet the dependent is reported. Autopkg, winget and apt
    // entries need the uninstallable flag even with package unset, whereas a plain fileset with
    // both flags false can be removed.
    const Row rows[] = {
        {"not installed", entry(10, KF::NOT_INSTALLED), false, true, false, true, KF::NotInstalled},
        {"failed install", entry(10, KF::INSTALL_FAILED), false, true, false, true, KF::NotInstalled},
        {"waiting", entry(10, KF::WAITING_FOR_INSTALLATION), false, true, false, true, KF::NotInstalled},
        {"installed profile, not enrolled", entry(10, KF::INSTALLED, KI::TypeProfile), false, true, true, false,
         KF::DeviceRequiresMDMEnrolment},
        {"installed mac app, not enrolled", entry(10, KF::APP_STORE_INSTALLED, KI::TypeAppStoreMacApp), false,
         false, false, false, KF::DeviceRequiresMDMEnrolment},
        {"installed iOS app, not enrolled", entry(10, KF::APP_STORE_INSTALLED, KI::TypeAppStoreiOSApp), false,
         false, false, false, KF::Uninstallable},
        {"a dependent is installed", entry(10, KF::INSTALLED), true, false, true, false, KF::DependentIsInstalled},
        {"package that cannot be removed", entry(10, KF::INSTALLED), true, false, false, false,
         KF::NotUninstallable},
        {"package that can be removed", entry(10, KF::INSTALLED), true, true, false, false, KF::Uninstallable},
        {"autopkg without uninstaller", entry(10, KF::INSTALLED, KI::TypeAutopkg), false, false, false, false,
         KF::NotUninstallable},
        {"winget without uninstaller", entry(10, KF::INSTALLED, KI::TypeWinget), false, false, false, false,
         KF::NotUninstallable},
        {"apt without uninstaller", entry(10, KF::INSTALLED, KI::TypeAptPackage), false, false, false, false,
         KF::NotUninstallable},
        {"apt with uninstaller", entry(10, KF::INSTALLED, KI::TypeAptPackage), false, true, false, false,
         KF::Uninstallable},
        {"plain installed fileset", entry(10, KF::INSTALLED), false, false, false, false, KF::Uninstallable},
        {"installed profile, enrolled", entry(10, KF::INSTALLED, KI::TypeProfile), false, false, false, true,
         KF::Uninstallable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the question is put, because the catalogue's hook reads it during the call.
        enrolled = row.enrolled;
        KF f = row.fileset;
        f.set_package(row.package);
        f.set_package_uninstallable(row.uninstallable);
        f.set_dependent_fileset_installed(row.dependentInstalled);
        EXPECT_EQ(catalog->filesetUninstallability(f), row.expected);
    }
}

// Runs the pass over the whole offer and reads the three answers back from the stored entries,
// where the other tests call the rule functions directly.
TEST_F(PortalButtons, ReinstallabilityAndTheInstallabilityPassOverTheOffer)
{
    offer(entry(10, KF::INSTALLED));
    offer(entry(11, KF::INSTALL_FAILED));
    offer(entry(12, KF::NOT_INSTALLED, KI::TypeNormalFileset, {13}));
    offer(entry(13, KF::NOT_INSTALLED, KI::TypeProfile));
    offer(entry(14, KF::APP_STORE_INSTALLED, KI::TypeAppStoreMacApp));
    catalog->_vppInfo.insert(14, HX::Catalog::VppInfo{});
    // Differs from revision 10 only by the VppInfo entry added next. That entry, though
    // default-constructed, is what turns Reinstallable into VPPNotReinstallable, whatever the
    // fileset type.
    offer(entry(15, KF::INSTALLED));
    catalog->_vppInfo.insert(15, HX::Catalog::VppInfo{});

    catalog->checkInstallabilityFlags();

    struct Row {
        uint revision;
        KF::KiokInstallability install, uninstall, reinstall;
    };
    // A failed install (11) has nothing to uninstall but can be tried again, while 12 and 13,
    // which were not installed, answer NotInstalled to both. For 14 the missing enrolment blocks
    // removal, yet reinstalling reports the VPP entry.
    const Row rows[] = {
        {10, KF::Installed, KF::Uninstallable, KF::Reinstallable},
        {11, KF::Installable, KF::NotInstalled, KF::Reinstallable},
        {12, KF::DependencyIsNotInstallable, KF::NotInstalled, KF::NotInstalled},
        {13, KF::DeviceRequiresMDMEnrolment, KF::NotInstalled, KF::NotInstalled},
        {14, KF::Installed, KF::DeviceRequiresMDMEnrolment, KF::VPPNotReinstallable},
        {15, KF::Installed, KF::Uninstallable, KF::VPPNotReinstallable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.revision);
        const KF& f = catalog->_kioskFilesets.at(row.revision);
        EXPECT_EQ(f.installability(), row.install);
        EXPECT_EQ(f.uninstallability(), row.uninstall);
        EXPECT_EQ(f.reinstallability(), row.reinstall);
    }
}

} // namespace
