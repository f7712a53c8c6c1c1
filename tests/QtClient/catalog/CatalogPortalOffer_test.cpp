// The portal offer: the three answers the portal shows on its buttons, and the offer built from
// the server's manifests and properties.
#include "QtClient/catalog/Catalog.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/server/ServerRequestAbstractMock.h"

#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/ProtocEncode.h"
#include "support/CatalogTestAccess.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace {

using KF = gpb_kiosk::KioskFileset;
using KI = gpb_kiosk::KioskInfo;

// Sets only the revision, the status, the type and the revision ids of the dependencies; title,
// version, package flags and the update flag stay unset, so a test that depends on one of them
// sets it afterwards. For example entry(20, NOT_INSTALLED, TypeNormalFileset, {10}) has one
// dependency, which names revision 10 but carries no version or fileset id.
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

// Gives the tests a catalog whose enrolment answer is the member enrolled, so a test switches the
// device between enrolled and not by assigning a bool. It starts as false, which is why rows and
// offers with profiles or store apps meet the enrolment rule unless a test says otherwise.
class PortalButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog = HX::Catalog::instance();
        // The lambda captures the fixture and reads enrolled at the time of the call, not now. A
        // test can therefore change the flag between two questions without installing the hook
        // again.
        CatalogTestAccess::operationsForTests(*catalog).isMDMEnrolled = [this] { return enrolled; };
    }
    void TearDown() override
    {
        // googletest destroys the fixture object after each test, while the hook holds a pointer
        // to it. Dropping the hook here keeps the catalog from calling into a destroyed fixture.
        CatalogTestAccess::operationsForTests(*catalog).isMDMEnrolled = nullptr;
        // Some tests set the clock to a fixed moment. TearDown also runs after a failed ASSERT, so
        // that moment does not carry over into the next test.
        setUnitTestCurrentTime(0);
    }

    // Files the entry under its own revision id. Offering the same revision again replaces the
    // earlier entry as a whole, which the cycle test uses to give revision 2 a second dependency.
    void offer(const KF& f) { CatalogTestAccess::kioskFilesets(*catalog)[f.fileset_revision_id()] = f; }

    HX::Catalog* catalog = nullptr;
    bool enrolled = false;
};

// The rows pin an order: installed without an update answers first, then missing enrolment, then
// Installable. An installed profile on a device that is not enrolled is thus Installed, but with
// an update waiting the first rule no longer applies and the same profile needs enrolment. No row
// has dependencies; that rule has its own tests below.
TEST_F(PortalButtons, InstallabilityTakesTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        KF fileset;
        bool updateAvailable;
        bool enrolled;
        KF::KiokInstallability expected;
    };
    // Store apps are not treated alike: mac apps, books and universal apps need enrolment, as
    // profiles do, while an iOS app stays Installable without it. A failed install counts as not
    // installed and can be tried again.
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
        KF f = row.fileset;
        // The rows are const, so the flag goes on a copy. The fileset is judged from the argument
        // passed in, and no row has to be put into the offer first.
        f.set_update_available(row.updateAvailable);
        EXPECT_EQ(catalog->filesetInstallability(f), row.expected);
    }
}

// Revision 30 names only 20, and 20 is a plain fileset with no obstacle of its own, so the answer
// for 30 has to come from following the dependencies down to the profile 10. The blocked filesets
// get DependencyIsNotInstallable and not the enrolment answer of 10 itself.
TEST_F(PortalButtons, AnOfferedDependencyThatCannotBeInstalledBlocksItsTopFileset)
{
    // 30 -> 20 -> 10 (a profile, not enrolled); 40 depends on 99, which is not offered.
    offer(entry(10, KF::NOT_INSTALLED, KI::TypeProfile));
    offer(entry(20, KF::NOT_INSTALLED, KI::TypeNormalFileset, {10}));
    offer(entry(30, KF::NOT_INSTALLED, KI::TypeNormalFileset, {20}));
    offer(entry(40, KF::NOT_INSTALLED, KI::TypeNormalFileset, {99}));
    offer(entry(50, KF::NOT_INSTALLED, KI::TypeNormalFileset, {40, 60}));
    // An installed profile passes as a dependency even without enrolment, because the installed
    // rule comes before the enrolment rule. Were the order reversed, 60 would block 50.
    offer(entry(60, KF::INSTALLED, KI::TypeProfile));

    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(20)), KF::DependencyIsNotInstallable);
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(30)), KF::DependencyIsNotInstallable)
        << "the answer goes up the chain";
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(40)), KF::Installable)
        << "a dependency outside the portal does not count";
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(50)), KF::Installable)
        << "installable and installed dependencies pass";

    // Only the flag changes, the offer stays as it was. Profile 10 becomes installable, so 20 does
    // and then 30, which also shows that the answer given before is worked out anew.
    enrolled = true;
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(30)), KF::Installable);
}

// Meeting a revision again on the way down must neither count as a blocker nor start the walk
// again: 1 leads to 2 and back to 1, and 3 leads straight to itself. Without a record of what was
// visited, such a walk would not end.
TEST_F(PortalButtons, DependencyCyclesEndAndOnlyRealBlockersCount)
{
    offer(entry(1, KF::NOT_INSTALLED, KI::TypeNormalFileset, {2}));
    offer(entry(2, KF::NOT_INSTALLED, KI::TypeNormalFileset, {1}));
    offer(entry(3, KF::NOT_INSTALLED, KI::TypeNormalFileset, {3}));
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(1)), KF::Installable);
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(3)), KF::Installable);

    // A blocker inside the cycle still blocks everyone on it.
    offer(entry(2, KF::NOT_INSTALLED, KI::TypeNormalFileset, {1, 4}));
    // A book needs enrolment, which this device lacks, so 4 is the real blocker. Revision 2 lists
    // 1 before 4: the walk from 2 first runs back into the cycle through 1 and still has to go on
    // to 4.
    offer(entry(4, KF::NOT_INSTALLED, KI::TypeAppStoreBook));
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(1)), KF::DependencyIsNotInstallable);
    EXPECT_EQ(catalog->filesetInstallability(CatalogTestAccess::kioskFilesets(*catalog).at(2)), KF::DependencyIsNotInstallable);
}

// The order pinned here is: not installed, enrolment missing, a dependent installed, no way to
// remove it, and last Uninstallable. Several rows meet two rules at once to show which wins: the
// profile that is not enrolled also has an installed dependent, and the package with an installed
// dependent also cannot be removed.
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
    // The uninstallable flag counts for packages and for the autopkg, winget and apt types, even
    // where package is false. A plain fileset with both flags false is still Uninstallable, so the
    // flag must not be applied to every type.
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
        enrolled = row.enrolled;
        KF f = row.fileset;
        f.set_package(row.package);
        f.set_package_uninstallable(row.uninstallable);
        // Whether a dependent is installed is read from this field of the message, so a row can
        // set it directly without offering a dependent.
        f.set_dependent_fileset_installed(row.dependentInstalled);
        EXPECT_EQ(catalog->filesetUninstallability(f), row.expected);
    }
}

// Unlike the tests above, this one reads the three answers from the stored entries, so it also
// checks that the pass writes its results back into the offer.
TEST_F(PortalButtons, ReinstallabilityAndTheInstallabilityPassOverTheOffer)
{
    offer(entry(10, KF::INSTALLED));
    offer(entry(11, KF::INSTALL_FAILED));
    offer(entry(12, KF::NOT_INSTALLED, KI::TypeNormalFileset, {13}));
    offer(entry(13, KF::NOT_INSTALLED, KI::TypeProfile));
    offer(entry(14, KF::APP_STORE_INSTALLED, KI::TypeAppStoreMacApp));
    // A default-constructed record is enough, since its presence under the revision is what
    // counts. Revisions 10 and 15 are both plain installed filesets, yet 10 is Reinstallable and
    // 15, which has a record, is VPPNotReinstallable.
    CatalogTestAccess::vppInfo(*catalog).insert(14, HX::Catalog::VppInfo{});
    offer(entry(15, KF::INSTALLED));
    CatalogTestAccess::vppInfo(*catalog).insert(15, HX::Catalog::VppInfo{});

    // The offer has to be complete before the pass: 12 is blocked through 13, and a dependency
    // that is not offered would not count, which would leave 12 Installable.
    catalog->checkInstallabilityFlags();

    struct Row {
        uint revision;
        KF::KiokInstallability install, uninstall, reinstall;
    };
    // Reinstalling follows its own rule and cannot be derived from the uninstall answer: the
    // failed install 11 is NotInstalled for uninstalling but still Reinstallable, while 12 and 13,
    // which were not installed, are NotInstalled for both.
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
        const KF& f = CatalogTestAccess::kioskFilesets(*catalog).at(row.revision);
        EXPECT_EQ(f.installability(), row.install);
        EXPECT_EQ(f.uninstallability(), row.uninstall);
        EXPECT_EQ(f.reinstallability(), row.reinstall);
    }
}

TEST_F(PortalButtons, AvailabilityWindowOfAManifestPortalFileset)
{
    constexpr std::int64_t now = 1'700'000'000;
    // The clock is fixed so that the rows lying exactly on now test the boundary; with a running
    // clock the second could change between building a row and checking it.
    setUnitTestCurrentTime(now);
    struct Row {
        const char* name;
        std::int64_t activate, remove;
        bool available;
    };
    // Zero means that a time is not set. At least one time must be set, the activation must be
    // reached and the deletion must still be ahead. The start is inclusive and the end exclusive:
    // activation at now is available, deletion at now is not. A missing activation does no harm
    // when a future deletion is set.
    const Row rows[] = {
        {"no window at all", 0, 0, false},
        {"activation in the future", now + 60, 0, false},
        {"activation in the future, deletion later", now + 60, now + 120, false},
        {"activation reached, no deletion", now - 60, 0, true},
        {"activation now", now, 0, true},
        {"only a deletion in the past", 0, now - 60, false},
        {"only a deletion now", 0, now, false},
        {"only a deletion in the future", 0, now + 60, true},
        {"open window", now - 60, now + 60, true},
        {"closed window", now - 120, now - 60, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gpb_client::UserManifestFileset m;
        m.set_revision_id(5);
        m.set_activate_time(row.activate);
        m.set_delete_time(row.remove);
        EXPECT_EQ(catalog->isKioskFilesetAvailable(m), row.available);
    }
}

TEST_F(PortalButtons, ARevisionIsADependencyOfTheOfferOnlyThroughAnOfferedDependent)
{
    offer(entry(100, KF::NOT_INSTALLED, KI::TypeNormalFileset, {7}));
    HX::Catalog::InstallTypeInfo dependency;
    dependency.isDependency = true;
    // Revision 300 is not offered and stands first, so the search must go past it to find 100. One
    // offered dependent among several is enough.
    dependency.dependingRevisions = {300, 100};
    CatalogTestAccess::installTypeInfo(*catalog).insert(7, dependency);
    HX::Catalog::InstallTypeInfo elsewhere;
    elsewhere.isDependency = true;
    elsewhere.dependingRevisions = {300};
    CatalogTestAccess::installTypeInfo(*catalog).insert(8, elsewhere);
    HX::Catalog::InstallTypeInfo notMarked;
    notMarked.dependingRevisions = {100};
    CatalogTestAccess::installTypeInfo(*catalog).insert(9, notMarked);

    EXPECT_TRUE(catalog->isDependencyOfAssociatedKioskFilesets(7));
    EXPECT_FALSE(catalog->isDependencyOfAssociatedKioskFilesets(8)) << "its dependent is not offered";
    EXPECT_FALSE(catalog->isDependencyOfAssociatedKioskFilesets(9)) << "not marked as a dependency";
    EXPECT_FALSE(catalog->isDependencyOfAssociatedKioskFilesets(10)) << "no record";
}

// Held revisions take their status and update flag from the inventory, the others from the
// worklist: an activation that is due gives WAITING_FOR_INSTALLATION, a later one or none gives
// NOT_INSTALLED. Revisions 3, 4 and 5 start with a status other than the one expected, so a pass
// that leaves them alone fails.
TEST_F(PortalButtons, TheInventoryGivesTheOfferedStatuses)
{
    constexpr std::int64_t now = 1'700'000'000;
    setUnitTestCurrentTime(now);
    offer(entry(1, KF::INSTALL_FAILED)); // held, installed, with an update
    offer(entry(2, KF::INSTALLED));      // held, failed
    offer(entry(3, KF::INSTALLED));      // not held, activation due
    offer(entry(4, KF::INSTALLED));      // not held, activation later
    offer(entry(5, KF::WAITING_FOR_INSTALLATION)); // not held, nothing queued
    auto hold = [this](uint revision, FilesetStatusValue status, bool update) {
        auto c = QSharedPointer<HX::FilesetContainer>::create(catalog, revision, 1, revision, QStringLiteral("H"),
                                                              QString(), status, 0);
        c->updateAvailable = update;
        CatalogTestAccess::inventory(*catalog).insert(revision, c);
    };
    hold(1, kFSInstalledSuccessfully, true);
    hold(2, FilesetStatusValue(8), false);
    // The first argument is the time of the action. Five seconds ago is due, so 3 is waiting; 4
    // gets the same action ten minutes ahead and is shown like 5, which has nothing queued.
    catalog->addActionToWorklist(now - 5, QByteArray(), HX::ActionType::activateFiles, 3, 1, 3, false,
                                 QStringLiteral("N"), QStringLiteral("R"), {}, 0, 0, false, 0);
    catalog->addActionToWorklist(now + 600, QByteArray(), HX::ActionType::activateFiles, 4, 1, 4, false,
                                 QStringLiteral("N"), QStringLiteral("R"), {}, 0, 0, false, 0);

    catalog->updateKioskFilesetsWithInventory();

    const auto& o = CatalogTestAccess::kioskFilesets(*catalog);
    // The expected value comes from the controller's own conversion, so this checks that the pass
    // uses that conversion, not which portal status it yields.
    EXPECT_EQ(o.at(1).status(), KioskServerController::convertFilesetStatusToKioskStatus(kFSInstalledSuccessfully));
    EXPECT_TRUE(o.at(1).update_available());
    EXPECT_EQ(o.at(2).status(), KioskServerController::convertFilesetStatusToKioskStatus(FilesetStatusValue(8)));
    EXPECT_FALSE(o.at(2).update_available());
    EXPECT_EQ(o.at(3).status(), KF::WAITING_FOR_INSTALLATION);
    EXPECT_EQ(o.at(4).status(), KF::NOT_INSTALLED);
    EXPECT_EQ(o.at(5).status(), KF::NOT_INSTALLED);
}

// The receipts of the computer's packages as pkgutil prints them.
class InstalledPackages {
public:
    explicit InstalledPackages(std::map<QString, QString> receipts)
    {
        // The receipts are captured by value because the handler runs long after the constructor's
        // parameter is gone.
        launcher.setHandler([receipts](const hxtest::FakeProcessLauncher::Call& call) {
            // Any other program or number of arguments fails to start, which keeps an unexpected
            // command distinct from a missing receipt, answered below with exit code 1.
            if (call.program != QLatin1String("/usr/sbin/pkgutil") || call.arguments.size() != 2)
                return hxtest::FakeProcessLauncher::failedToStart();
            const auto found = receipts.find(call.arguments.at(1));
            if (found == receipts.end())
                return hxtest::FakeProcessLauncher::exited({}, 1, "No receipt");
            // The two-argument form of arg fills both places in one pass, so a percent sign in an
            // identifier would not be taken for the second place.
            return hxtest::FakeProcessLauncher::exited(
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>pkgid</key><string>%1</string><key>pkg-version</key><string>%2</string>"
                               "</dict></plist>\n")
                    .arg(found->first, found->second)
                    .toUtf8());
        });
    }
    hxtest::FakeProcessLauncher launcher;
};

gpb_installer::InstallerInfoList installers(std::initializer_list<std::pair<const char*, const char*>> ids)
{
    gpb_installer::InstallerInfoList list;
    for (const auto& [id, version] : ids) {
        auto* i = list.add_installer_info_list();
        i->set_unique_identifier(id);
        i->set_version(version);
    }
    return list;
}

TEST_F(PortalButtons, APackageCountsAsInstalledOnlyWhenEveryReceiptIsThere)
{
    InstalledPackages packages({{"com.example.editor", "2.1"}, {"com.example.helper", "1.0.3"}});
    struct Row {
        const char* name;
        gpb_installer::InstallerInfoList list;
        bool withVersion, withoutVersion;
    };
    const Row rows[] = {
        {"no identifiers", installers({}), false, false},
        {"all at the versions asked", installers({{"com.example.editor", "2.1"}, {"com.example.helper", "1.0"}}), true,
         true},
        {"one older than asked", installers({{"com.example.editor", "2.2"}, {"com.example.helper", "1.0"}}), false,
         true},
        {"one missing", installers({{"com.example.missing", "1"}, {"com.example.editor", "1"}}), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        packages.launcher.clearCalls();
        EXPECT_EQ(HX::Catalog::isKioskPatchInstallerFilesetInstalled(row.list, true), row.withVersion);
        EXPECT_EQ(HX::Catalog::isKioskPatchInstallerFilesetInstalled(row.list, false), row.withoutVersion);
        // Each identifier is asked once by the call with versions and once by the call without, so
        // two identifiers make four launches and the empty list none. Clearing the calls at the
        // start of each row keeps the counts apart.
        EXPECT_EQ(packages.launcher.calls().size(), 2 * row.list.installer_info_list_size())
            << "every identifier is asked, also after a missing one";
    }

    hxtest::LogFile log;
    HX::Catalog::isKioskPatchInstallerFilesetInstalled(
        installers({{"com.example.missing", "1"}, {"com.example.editor", "2.0"}}), true);
    // The receipt found is version 2.1, but the line names 2.0, the version asked for. It is
    // written for the editor even though the missing package comes first in the list.
    EXPECT_EQ(log.containing("found a kiosk pkg fileset already installed, com.example.editor, version 2.0").size(), 1);
}

// The properties list as a QA mock serves it: the 44-byte reply header, then the list.
class PropertiesMock : public HX::ServerRequestAbstractMock {
public:
    QByteArray served;
    gpb_server::FilesetPropertiesList asked;
    bool matches(const Request& request) const override { return request.first.requestCode == 0x46537074u; }
    QByteArray answer(const Request& request) override
    {
        // Parsing replaces the previous content, so asked holds the list from the latest matching
        // request.
        asked.ParseFromArray(request.second.constData(), int(request.second.size()));
        // Four big-endian 32-bit words fill the first 16 bytes and the other 28 stay zero. The
        // second word repeats the request code matched above and the fourth is the length of the
        // list without the header: a list of 200 bytes makes a reply of 244.
        QByteArray reply(44, '\0');
        qToBigEndian<quint32>(0x4b656d75u, reply.data());
        qToBigEndian<quint32>(0x46537074u, reply.data() + 4);
        qToBigEndian<quint32>(1, reply.data() + 8);
        qToBigEndian<quint32>(quint32(served.size()), reply.data() + 12);
        return reply + served;
    }
};

TEST_F(PortalButtons, UnderQAMocksThePropertiesListIsTheMocksToAnswer)
{
    PropertiesMock mock;
    QString error;
    // The list is written in protobuf text format and encoded to wire bytes. The literals are raw,
    // so the escaped quotes and line breaks reach the text parser unchanged and are resolved
    // there. A failure stops the test, since the checks below need a served list.
    ASSERT_TRUE(hxtest::protocEncode(
        QStringLiteral("halvex/hx_gpb/HXServerMessages.proto"), QStringLiteral("gpb_server.FilesetPropertiesList"),
        R"(fs_property { id: 100 version: 3 found: true plist_data: "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n)"
        R"(<plist version=\"1.0\"><dict><key>name</key><string>Editor</string></dict></plist>\n" })",
        &mock.served, &error))
        << error.toStdString();
    offer(entry(100, KF::NOT_INSTALLED, KI::TypeNormalFileset, {101}));

    catalog->updateKioskFilesetsWithProperties();

    // One fileset is offered, yet two are asked for: the dependency 101 is requested too, after
    // its dependent. Being fatal, the check also protects the indexed reads that follow.
    ASSERT_EQ(mock.asked.fs_property_size(), 2);
    EXPECT_EQ(mock.asked.fs_property(0).id(), 100u);
    EXPECT_EQ(mock.asked.fs_property(1).id(), 101u);
    ASSERT_EQ(CatalogTestAccess::kioskFilesets(*catalog).count(100), 1u);
    // The offered entry was made without title or version. Both come from the reply, the title
    // from the name key of the property list and the version from the message around it.
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(*catalog).at(100).kiosk_info().title(), "Editor");
    EXPECT_EQ(CatalogTestAccess::kioskFilesets(*catalog).at(100).version(), 3u);
}

TEST_F(PortalButtons, RevisionsInstalledFromThePortalAreForgottenOnceNoPortalEntryNamesThem)
{
    auto record = [](uint revision, bool kiosk) {
        gpb_client::UserManifestFileset m;
        m.set_revision_id(revision);
        m.set_kiosk(kiosk);
        return m;
    };
    CatalogTestAccess::manifestFilesetRevisionRecords(*catalog).insert(1, record(1, true));
    CatalogTestAccess::manifestFilesetRevisionRecords(*catalog).insert(2, record(2, false));
    // The three revisions cover the cases: 1 has a portal record, 2 has a record that is not for
    // the portal, and 3 has no record.
    CatalogTestAccess::filesetsInstalledViaKiosk(*catalog) = {1, 2, 3};

    // While the records are not marked as read, a missing record proves nothing, so the pass must
    // not forget any revision. Otherwise a pass that runs early would drop revisions that the
    // manifest still names.
    catalog->updateKioskFilesetsWithProperties();
    EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(*catalog).size(), 3u) << "before the manifest records are read";

    // With the records marked as read, the same pass drops 2 and 3 and keeps 1. A record alone is
    // not enough; it has to be marked as a portal one.
    CatalogTestAccess::manifestRecordsPopulated(*catalog) = true;
    catalog->updateKioskFilesetsWithProperties();
    EXPECT_EQ(CatalogTestAccess::filesetsInstalledViaKiosk(*catalog), (std::unordered_set<uint>{1}));
}

} // namespace
