// What every status and result code means to the work list, pinned code by code: whether a held
// revision may be downloaded or activated or already counts as installed, the retry delay, what
// a failed action does to its fileset's actions, which results end a restart installation, and
// the revision's own active and licence-error tests. Each column lists the codes that answer
// differently from the rest; every code of the status space, the not-due code and codes without
// a meaning are run through each.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/StatusMeaning.h"

#include "support/CatalogTestAccess.h"

#include <set>

namespace {

using HX::ActionType;

// clang-format off
const int kEveryCode[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  21,
    22,  23,  24,  25,  26,  30,  94,  95,  96,  97,  98,  99,  210, 220, 299, 666, 1024, 101, 102, 103, 104,
    105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 130, 131, 132, 133, 134, 135, 136, 137, 138, 2048, 2049,
    2050, 2051, 3000, 3001, 3500, 3501, 3600, 3601, 3700, 3701, 3702, 3703, -149, -52, -51, -50, -32, -7, -5,
    // The not-due result, and codes with no meaning of their own.
    -2, -1, 20, 12345,
};
// clang-format on

bool in(const std::set<int>& set, int code) { return set.count(code) > 0; }

const std::set<int> kMayDownload{-149, -32, -5, 2, 9, 22, 130, 134, 1024};
const std::set<int> kMayActivate{3, 5, 9, 22, -51, -50, 99, 131, 135, 3500, 3501, 3600, 3601};
// Activated again only when an update waits; otherwise already installed.
const std::set<int> kInstalledUnlessUpdate{4, 7};
// Installed or not by the store app's link type (none: installed).
const std::set<int> kStoreApp{109, 110};
const std::set<int> kAlwaysInstalled{2048, 2049};
const std::set<int> kCountsAsActive{0, 4, 7, 10, 102, 109, 110};
const std::set<int> kLicenceError{101, 103, 104, 105, 106, 108, 111};
const std::set<int> kKeepsRestartInstall{-51, -5, -2, 0, 99, 135, 210};

int expectedDelay(int code)
{
    switch (code) {
    case 0:
    case 94:
    case 96:
    case 97:
    case 98: return 0;
    case 9: return 1800;
    case 99: return 5;
    case -149: return 3600;
    case -51: return 10;
    case -5: return 30;
    default: return 120;
    }
}

class StatusMeanings : public hxtest::CatalogPassFixture { };

TEST_F(StatusMeanings, WhatAHeldRevisionsStatusAllows)
{
    for (int code : kEveryCode) {
        SCOPED_TRACE(code);
        for (bool update : {false, true}) {
            SCOPED_TRACE(update ? "update available" : "no update");
            CatalogTestAccess::inventory(catalog).clear();
            const auto held = hold(740, code);
            held->updateAvailable = update;
            EXPECT_EQ(HX::canDownload(held), in(kMayDownload, code));
            EXPECT_EQ(HX::canActivate(held, true),
                      in(kMayActivate, code) || (update && in(kInstalledUnlessUpdate, code)));
            const bool installed =
                in(kAlwaysInstalled, code) || in(kStoreApp, code) || (!update && in(kInstalledUnlessUpdate, code));
            EXPECT_EQ(HX::canIgnoreActivationAction(held, 0, true), installed);
            EXPECT_EQ(held->isActive(), in(kCountsAsActive, code));
        }
        EXPECT_EQ(HX::FilesetContainer::isVppError(static_cast<FilesetStatusValue>(code)), in(kLicenceError, code));
    }
    // A store book (link type 2) is never installed already.
    const auto book = hold(741, 109, 0, {{QStringLiteral("iosApplicationType"), 2}});
    EXPECT_FALSE(HX::canIgnoreActivationAction(book, 0, true));
}

TEST_F(StatusMeanings, RetryDelayAndRestartInstallEnd)
{
    const auto restartBound = queue(ActionType::activateFiles, 750);
    const auto other = queue(ActionType::activateFiles, 751);
    CatalogTestAccess::rebootingFilesets(catalog).insert(750);
    for (int code : kEveryCode) {
        SCOPED_TRACE(code);
        EXPECT_EQ(HX::Catalog::delayTimeForError(code), expectedDelay(code));
        const auto result = static_cast<HX::ErrorAndFilesetStatus>(code);
        EXPECT_EQ(catalog.isFailedRebootInstall(restartBound, result), !in(kKeepsRestartInstall, code));
        EXPECT_FALSE(catalog.isFailedRebootInstall(other, result));
    }
}

// A failed download of revision 501 (fileset 61) beside its activation (due in 1000 s) and a
// download of another revision of the same fileset.
TEST_F(StatusMeanings, WhatAFailedDownloadDoesToItsFilesetsActions)
{
    constexpr std::int64_t kGone = -1;
    const std::set<int> requirementsNotMet{94, 96, 97, 98};
    const std::set<int> licenceRefused{104, 106};
    const std::set<int> dropsTheFileset{220, 113, 11, 2050, 2051};
    const std::set<int> waitsForLogout{-51, 135};
    for (int code : kEveryCode) {
        if (code == 0 || code == 210 || code == -2)
            continue;
        SCOPED_TRACE(code);
        CatalogTestAccess::worklist(catalog).clear();
        CatalogTestAccess::inventory(catalog).clear();
        CatalogTestAccess::filesetsWithRequirementFailure(catalog).clear();
        const auto held = hold(501, 22, 61);
        const auto download = queue(ActionType::downloadFiles, 501, kNow, {}, 61);
        const auto activation = queue(ActionType::activateFiles, 501, kNow + 1000, {}, 61);
        const auto sibling = queue(ActionType::downloadFiles, 502, kNow, {}, 61);
        QList<uint> logoutList;
        catalog.processActionErrorCode(logoutList, download, static_cast<HX::ErrorAndFilesetStatus>(code));

        const auto dueOf = [this](const std::shared_ptr<HX::ActionContainer>& a) {
            return CatalogTestAccess::worklist(catalog).contains(a) ? a->time - kNow : kGone;
        };
        const std::int64_t delay = expectedDelay(code);
        std::int64_t downloadDue = delay, activationDue = 1000 + delay, siblingDue = 0;
        if (in(requirementsNotMet, code) || in(dropsTheFileset, code)) {
            downloadDue = activationDue = siblingDue = kGone;
        } else if (in(licenceRefused, code)) {
            downloadDue = kGone;
        } else if (in(waitsForLogout, code)) {
            downloadDue = 0;
            activationDue = 1000;
        } else if (code == -5) {
            activationDue = 1000;
        } else if (code == 99) {
            downloadDue = 0;
            activationDue = 1000 + 5;
        }
        EXPECT_EQ(dueOf(download), downloadDue);
        EXPECT_EQ(dueOf(activation), activationDue);
        EXPECT_EQ(dueOf(sibling), siblingDue);
        EXPECT_EQ(logoutList, in(waitsForLogout, code) ? QList<uint>{501} : QList<uint>{});
        EXPECT_EQ(download->delayed, code == -5);
        EXPECT_EQ(CatalogTestAccess::inventory(catalog).contains(501), !in(requirementsNotMet, code));
        EXPECT_EQ(static_cast<int>(held->status), code);
    }
}

// A failed activation leaves the work list when its new status is one it cannot start from
// and the revision does not count as installed; waiting codes (negative) never do.
TEST_F(StatusMeanings, WhichFailedActivationsLeaveTheWorkList)
{
    const std::set<int> handledOtherwise{94, 96, 97, 98, 104, 106, 220, 113, 11, 2050, 2051, -51, 135, -5, 99};
    for (int code : kEveryCode) {
        if (code == 0 || code == 210 || code == -2 || in(handledOtherwise, code))
            continue;
        SCOPED_TRACE(code);
        CatalogTestAccess::worklist(catalog).clear();
        CatalogTestAccess::inventory(catalog).clear();
        hold(601, 3);
        const auto activation = queue(ActionType::activateFiles, 601);
        QList<uint> logoutList;
        catalog.processActionErrorCode(logoutList, activation, static_cast<HX::ErrorAndFilesetStatus>(code));
        const bool startable = in(kMayActivate, code) || in(kInstalledUnlessUpdate, code) || in(kStoreApp, code)
            || in(kAlwaysInstalled, code);
        const bool leaves = code > 0 && !startable;
        EXPECT_EQ(CatalogTestAccess::worklist(catalog).contains(activation), !leaves);
        if (!leaves) {
            EXPECT_EQ(activation->time - kNow, expectedDelay(code));
        }
    }
}

// The manifest pass's two kinds, read from the table itself: a licence it asks for no more, and
// a held revision that failed its requirements and is retried with the manifest's version.
TEST(StatusMeaningKinds, SettledLicencesAndFailedRequirements)
{
    const std::set<int> settlesLicence{102, 21, 101, 104, 106, 107, 108, 103};
    const std::set<int> failedRequirement{94, 95, 96, 97, 98, 113, 220};
    for (int code : kEveryCode) {
        SCOPED_TRACE(code);
        EXPECT_EQ(HX::statusMeaning(code).settlesLicence, in(settlesLicence, code));
        EXPECT_EQ(HX::statusMeaning(code).failedRequirement, in(failedRequirement, code));
    }
}

} // namespace
