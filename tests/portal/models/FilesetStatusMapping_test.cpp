// The daemon's fileset statuses as the portal shows them, and the shared installation state
// that follows the daemon's states around a request made in this portal.
#include "portal/src/models/FilesetInstallationStatusAdjuster.h"
#include "portal/src/models/FilesetStatus.h"

#include "core/foundation/ProcessFlags.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using K = KioskFilesetStatus;
using P = FilesetStatus;

TEST(FilesetStatusMapping, EveryDaemonStatus)
{
    struct Row {
        K daemon;
        P portal;
    };
    const Row rows[] = {
        {K::notInstalled, P::notInstalled},
        {K::waitingForInstallation, P::pendingInstallation},
        {K::downloading, P::pendingInstallation},
        {K::installing, P::pendingInstallation},
        {K::installed, P::installed},
        {K::uninstalling, P::pendingUninstallation},
        {K::reinstall, P::pendingInstallation},
        {K::installFailed, P::installationError},
        {K::appStoreVppUserNotAssociated, P::appStoreVppUserNotAssociated},
        {K::appStoreFatalError, P::appStoreFatalError},
        {K::appStoreLicenseAssociated, P::notInstalled},
        {K::appStoreNotEnoughLicenses, P::appStoreNotEnoughLicenses},
        {K::appStoreNoLicenseNeeded, P::pendingInstallation},
        {K::appStoreNoVppUser, P::appStoreNoVppUser},
        {K::appStoreVppUserRetired, P::appStoreVppUserIsRetired},
        {K::appStoreNoVppToken, P::appStoreNoVppToken},
        {K::appStoreInstalled, P::installed},
        {K::appStoreInstalling, P::pendingInstallation},
        {K::appStoreAssetNotDeviceAssignable, P::appStoreAssetNotDeviceAssignable},
        {K::waitingForDownload, P::pendingInstallation},
        {K::mdmEnrollmentMissing, P::mdmEnrollmentMissing},
        {K::mdmOsUpdatePreparing, P::pendingInstallation},
        {K::invalid, P::invalid},
    };
    // One row per member of the daemon's enumeration, no more, no less.
    ASSERT_EQ(std::size(rows), filesetStatusTable().size());
    for (const auto& [wire, member] : filesetStatusTable()) {
        const auto row = std::find_if(std::begin(rows), std::end(rows), [member = member](const Row& r) { return r.daemon == member; });
        ASSERT_NE(row, std::end(rows)) << wire.toString().toStdString();
        EXPECT_EQ(mapFilesetStatus(member), row->portal) << wire.toString().toStdString();
        // And through the wire string, as a state message carries it.
        EXPECT_EQ(mapFilesetStatus(filesetStatusFromString(wire.toString())), row->portal);
    }
}

TEST(FilesetStatusMapping, ErrorLists)
{
    for (P status : {P::invalid, P::mdmEnrollmentMissing, P::appStoreAssetNotDeviceAssignable, P::appStoreNoVppToken,
                     P::appStoreNotEnoughLicenses, P::appStoreFatalError, P::appStoreNoVppUser,
                     P::appStoreVppUserNotAssociated, P::appStoreVppUserIsRetired, P::installationError}) {
        EXPECT_TRUE(isInstallErrorStatus(status)) << int(status);
        EXPECT_TRUE(isErrorStatus(status)) << int(status);
    }
    for (P status : {P::uninstallationError, P::timeout}) {
        EXPECT_FALSE(isInstallErrorStatus(status));
        EXPECT_TRUE(isErrorStatus(status));
    }
    for (P status : {P::uninitialized, P::installed, P::notInstalled, P::pendingInstallation, P::pendingUninstallation,
                     P::installationRequestSent, P::uninstallationRequestSent})
        EXPECT_FALSE(isErrorStatus(status)) << int(status);
}

// A model settled at a status, as after the first state.
FilesetInstallationStatusModel settled(P status)
{
    FilesetInstallationStatusModel model;
    model.updateStatus(status, std::nullopt);
    return model;
}

TEST(InstallationState, InstallRequestFollowsTheDaemon)
{
    setUnitTestCurrentTime(1000);
    FilesetInstallationStatusModel model = settled(P::notInstalled);
    model.requestInstallation();
    EXPECT_EQ(model.status, P::pendingInstallation);
    ASSERT_TRUE(model.requestTime);
    EXPECT_EQ(model.requestTime->toSecsSinceEpoch(), 1000);
    EXPECT_EQ(model.requestTime->timeSpec(), Qt::UTC);

    // The daemon still reports the starting state: the request stays pending.
    model.updateStatus(P::notInstalled, std::nullopt);
    EXPECT_EQ(model.status, P::pendingInstallation);
    EXPECT_FALSE(model.reportPending);

    model.updateStatus(P::installed, std::nullopt);
    EXPECT_EQ(model.status, P::installed);
    EXPECT_TRUE(model.reportPending);
    EXPECT_FALSE(model.requestTime);
    model.clearReportStatus();
    EXPECT_FALSE(model.reportPending);
    setUnitTestCurrentTime(0);
}

TEST(InstallationState, FailedInstallCarriesTheDaemonsText)
{
    FilesetInstallationStatusModel model = settled(P::notInstalled);
    model.requestInstallation();
    model.updateStatus(mapFilesetStatus(K::installFailed), QString("disk full"));
    EXPECT_EQ(model.status, P::installationError);
    EXPECT_EQ(model.errorMessage, QString("disk full"));
    EXPECT_TRUE(model.reportPending);
    EXPECT_TRUE(model.isError());
    EXPECT_TRUE(model.isInstallError());
    // A new request clears the old error.
    model.requestReinstallation();
    EXPECT_FALSE(model.errorMessage);
}

TEST(InstallationState, UninstallRequestFollowsTheDaemon)
{
    FilesetInstallationStatusModel model = settled(P::installed);
    model.requestUninstallation();
    model.updateStatus(P::installed, std::nullopt);
    EXPECT_EQ(model.status, P::pendingUninstallation);
    model.updateStatus(P::notInstalled, std::nullopt);
    EXPECT_EQ(model.status, P::notInstalled);
    EXPECT_TRUE(model.reportPending);
}

// The daemon answers a request it refuses with the starting state and the reason: the request
// ends, told once as refused with the reason as its text, and the fileset keeps the state the
// daemon reports (nothing was tried); without a reason it stays pending.
TEST(InstallationState, ARefusedRequestEndsWithTheDaemonsReasonAndKeepsTheState)
{
    const QString why = QStringLiteral("Your account is not signed in on this computer");
    struct Row {
        const char* name;
        P from;
        void (FilesetInstallationStatusModel::*request)();
        P reported;          // the starting state, as the daemon still reports it
        bool waitsWithoutReason;
    };
    const Row rows[] = {
        {"install", P::notInstalled, &FilesetInstallationStatusModel::requestInstallation, P::notInstalled, true},
        // (A reinstall starts from "not installed": an installed state without a reason ends it.)
        {"reinstall", P::installed, &FilesetInstallationStatusModel::requestReinstallation, P::installed, false},
        {"uninstall", P::installed, &FilesetInstallationStatusModel::requestUninstallation, P::installed, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FilesetInstallationStatusModel model = settled(row.from);
        (model.*row.request)();
        if (row.waitsWithoutReason) {
            const P pending = model.status;
            model.updateStatus(row.reported, QString());
            EXPECT_EQ(model.status, pending) << "an empty text is no reason";
        }
        model.updateStatus(row.reported, why);
        EXPECT_EQ(model.status, row.reported);
        EXPECT_FALSE(model.isError());
        EXPECT_EQ(model.refusedWith, why);
        EXPECT_TRUE(model.reportPending);
        EXPECT_FALSE(model.requestTime);
        model.clearReportStatus();
        // The daemon's next plain state settles it quietly.
        model.updateStatus(row.from, std::nullopt);
        EXPECT_EQ(model.status, row.from);
        EXPECT_FALSE(model.reportPending);
        // A new request forgets the refusal.
        (model.*row.request)();
        EXPECT_FALSE(model.refusedWith);
    }
    // Without a request of ours the same state is nothing to tell.
    FilesetInstallationStatusModel idle = settled(P::installed);
    idle.updateStatus(P::installed, why);
    EXPECT_EQ(idle.status, P::installed);
    EXPECT_FALSE(idle.reportPending);
    EXPECT_FALSE(idle.refusedWith);
}

TEST(InstallationState, ProgressNotAskedForIsNotShown)
{
    FilesetInstallationStatusModel model = settled(P::notInstalled);
    model.updateStatus(mapFilesetStatus(K::downloading), std::nullopt);
    EXPECT_EQ(model.status, P::notInstalled);
    model.updateStatus(P::installed, std::nullopt);
    EXPECT_EQ(model.status, P::installed);
    // Not pending before: nothing to report.
    EXPECT_FALSE(model.reportPending);
}

TEST(InstallationState, FirstStateTakenUnchanged)
{
    FilesetInstallationStatusModel model;
    model.updateStatus(mapFilesetStatus(K::installing), QString("ignored?"));
    EXPECT_EQ(model.status, P::pendingInstallation);
    model.updateStatus(P::installed, std::nullopt);
    EXPECT_EQ(model.status, P::installed);
    EXPECT_TRUE(model.reportPending);
}

TEST(InstallationState, ConnectionLossReturnsPendingToItsStart)
{
    FilesetInstallationStatusModel model = settled(P::installed);
    model.requestUninstallation();
    model.resetPendingOperation();
    EXPECT_EQ(model.status, P::installed);
    EXPECT_FALSE(model.requestTime);

    // Pending since the first state: settles where the daemon's operation started.
    for (auto [daemon, settledAt] : {std::pair{K::installing, P::notInstalled}, std::pair{K::uninstalling, P::installed}}) {
        FilesetInstallationStatusModel first;
        first.updateStatus(mapFilesetStatus(daemon), std::nullopt);
        first.resetPendingOperation();
        EXPECT_EQ(first.status, settledAt);
    }

    FilesetInstallationStatusModel error = settled(P::appStoreNoVppToken);
    error.resetPendingOperation();
    EXPECT_EQ(error.status, P::appStoreNoVppToken);
}

// After a lost link the daemon's first report decides: an operation it still runs is shown in
// progress again (a request of ours stays outstanding and its outcome is told); a settled
// report ends it; later progress the portal did not ask for stays hidden as before.
TEST(InstallationState, AnOperationStillRunningAfterALostLinkIsInProgressAgain)
{
    FilesetInstallationStatusModel requested = settled(P::notInstalled);
    requested.requestInstallation();
    requested.updateStatus(mapFilesetStatus(K::downloading), std::nullopt);
    requested.resetPendingOperation();
    requested.resetPendingOperation();   // every state while the link is down
    ASSERT_EQ(requested.status, P::notInstalled);
    requested.updateStatus(mapFilesetStatus(K::downloading), std::nullopt);
    EXPECT_EQ(requested.status, P::pendingInstallation);
    EXPECT_TRUE(requested.requestTime);
    requested.updateStatus(mapFilesetStatus(K::notInstalled), std::nullopt);   // still the request's start
    EXPECT_EQ(requested.status, P::pendingInstallation);
    requested.updateStatus(mapFilesetStatus(K::installed), std::nullopt);
    EXPECT_EQ(requested.status, P::installed);
    EXPECT_TRUE(requested.reportPending);

    // Pending since the first state (no request of ours), the same way back.
    FilesetInstallationStatusModel first;
    first.updateStatus(mapFilesetStatus(K::uninstalling), std::nullopt);
    first.resetPendingOperation();
    first.updateStatus(mapFilesetStatus(K::uninstalling), std::nullopt);
    EXPECT_EQ(first.status, P::pendingUninstallation);
    EXPECT_FALSE(first.requestTime);

    // Settled in the first report: done; a later download the portal did not ask for is hidden.
    FilesetInstallationStatusModel settles = settled(P::notInstalled);
    settles.requestInstallation();
    settles.resetPendingOperation();
    settles.updateStatus(mapFilesetStatus(K::notInstalled), std::nullopt);
    EXPECT_EQ(settles.status, P::notInstalled);
    settles.updateStatus(mapFilesetStatus(K::downloading), std::nullopt);
    EXPECT_EQ(settles.status, P::notInstalled);
    EXPECT_FALSE(settles.reportPending);
}

TEST(InstallationState, LicenceAssociatedKeepsAnInstallRequestPending)
{
    FilesetInstallationStatusModel model = settled(P::notInstalled);
    model.requestInstallation();
    model.updateStatus(mapFilesetStatus(K::appStoreLicenseAssociated), std::nullopt);
    EXPECT_EQ(model.status, P::pendingInstallation);
}

TEST(InstallationState, TimeoutWithoutRequestStays)
{
    FilesetInstallationStatusModel model = settled(P::timeout);
    model.updateStatus(P::installed, std::nullopt);
    EXPECT_EQ(model.status, P::timeout);
    EXPECT_TRUE(model.isInstallError());
    model.statusBeforeRequest = P::installed;
    EXPECT_FALSE(model.isInstallError());
    EXPECT_TRUE(model.isError());
}

TEST(InstallationState, AdjusterSharesOneModelPerRevision)
{
    FilesetInstallationStatusAdjuster adjuster;
    auto a = adjuster.installationStatus(7);
    EXPECT_EQ(a->status, P::uninitialized);
    EXPECT_FALSE(a->reportPending);
    a->updateStatus(P::installed, std::nullopt);
    EXPECT_EQ(adjuster.installationStatus(7), a);
    EXPECT_EQ(adjuster.installationStatus(7)->status, P::installed);
    EXPECT_NE(adjuster.installationStatus(8), a);
}

} // namespace
