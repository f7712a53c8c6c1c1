/*
 * Answers what a status code means from one constant table, built and checked at compile time.
 * Each row pairs a code with only those fields that differ from the defaults in StatusMeaning.
 * statusMeaning finds the row by binary search, which works only while the rows stay in ascending
 * order, and falls back to a shared default object. Nothing here changes at run time, so lookups
 * need no lock.
 */
#include "QtClient/fileset/StatusMeaning.h"

#include "core/foundation/FilesetStatusValue.h"

#include <algorithm>
#include <array>

namespace HX {

namespace {

using A = StatusMeaning::Activation;
using I = StatusMeaning::Installed;
using F = StatusMeaning::Failure;

// Fields a row does not name keep their defaults. The kFSWaitingForLogin row names only
// mayActivate, so it still has a retryDelay of 120 seconds, Failure::retryLater and
// endsRestartInstall true. A change to a default in the header therefore changes the rows that
// leave that field out.
struct Row {
    int code;
    StatusMeaning meaning;
};

// The not-due result of a work-list action (kWorkNotDue), which shares the number space.
constexpr int kNotDue = -2;

// Sorted by code. A disk-full revision is tried again, download or placement, once its delay
// has passed; so is one whose script failed.
constexpr std::array kRows{
    Row{kFSFailedCrcValidation, {.retryDelay = 3600, .mayDownload = true}},
    Row{kFSWaitingForLogoutToActivate,
        {.retryDelay = 10, .failure = F::waitForLogout, .mayActivate = A::yes, .endsRestartInstall = false}},
    Row{kFSWaitingForLogin, {.mayActivate = A::yes}},
    Row{kFSManifestNetworkError, {.mayDownload = true}},
    Row{kFSWaitingForDravik,
        {.retryDelay = 30, .failure = F::waitForRelay, .mayDownload = true, .endsRestartInstall = false}},
    Row{kNotDue, {.endsRestartInstall = false}},
    Row{kFSSuccess, {.retryDelay = 0, .endsRestartInstall = false, .countsAsActive = true}},
    Row{kFSDownloading, {.mayDownload = true}},
    Row{kFSDownloaded, {.mayActivate = A::yes}},
    Row{kFSActive,
        {.mayActivate = A::whenUpdateAvailable, .installed = I::unlessUpdateAvailable, .countsAsActive = true}},
    Row{kFSPassive, {.mayActivate = A::yes}},
    Row{kFSInstalledSuccessfully,
        {.mayActivate = A::whenUpdateAvailable, .installed = I::unlessUpdateAvailable, .countsAsActive = true}},
    Row{kFSDiskFull, {.retryDelay = 1800, .mayDownload = true, .mayActivate = A::yes}},
    Row{kFSInstallerRunning, {.countsAsActive = true}},
    Row{kFSError, {.failure = F::notOnServer}},
    Row{kFSActivating, {.settlesLicence = true}},
    Row{kFSScriptExecutionFailure, {.mayDownload = true, .mayActivate = A::yes}},
    Row{kFSRequirementsNotMetWinget, {.retryDelay = 0, .failure = F::requirementsNotMet, .failedRequirement = true}},
    Row{kFSRequirementsNotMetScript, {.failedRequirement = true}},
    Row{kFSRequirementsNotMetMemory, {.retryDelay = 0, .failure = F::requirementsNotMet, .failedRequirement = true}},
    Row{kFSRequirementsNotMetSystemVersion,
        {.retryDelay = 0, .failure = F::requirementsNotMet, .failedRequirement = true}},
    Row{kFSRequirementsNotMetArchitecture,
        {.retryDelay = 0, .failure = F::requirementsNotMet, .failedRequirement = true}},
    Row{kFSWaitingForHigherPriority,
        {.retryDelay = 5, .failure = F::waitForHigherPriority, .mayActivate = A::yes, .endsRestartInstall = false}},
    Row{kFSVppFatalError, {.licenceError = true, .settlesLicence = true}},
    Row{kFSVppLicenseAssociated, {.countsAsActive = true, .settlesLicence = true}},
    Row{kFSVppNotEnoughLicenses, {.licenceError = true, .settlesLicence = true}},
    Row{kFSVppUserMustAcceptInvite, {.failure = F::licenceRefused, .licenceError = true, .settlesLicence = true}},
    Row{kFSVppNoLicenseAssociated, {.licenceError = true}},
    Row{kFSVppNoUserForToken, {.failure = F::licenceRefused, .licenceError = true, .settlesLicence = true}},
    Row{kFSVppUserRetired, {.settlesLicence = true}},
    Row{kFSVppNoTokenAssociated, {.licenceError = true, .settlesLicence = true}},
    Row{kFSInstalledViaAppStore, {.installed = I::byAppLink, .countsAsActive = true}},
    Row{kFSInstallingViaAppStore, {.installed = I::byAppLink, .countsAsActive = true}},
    Row{kFSVppLicenseNotAssignableToDevice, {.licenceError = true}},
    Row{kFSMdmOsUpdateNotSupported, {.failure = F::willNotRetry, .failedRequirement = true}},
    Row{kFSDependencyDownloadFailed, {.mayDownload = true}},
    Row{kFSDependencyActivationFailed, {.mayActivate = A::yes}},
    Row{kFSDependencyUpdateFailed, {.mayDownload = true}},
    Row{kFSWaitingForLogoutToInstallDependency,
        {.failure = F::waitForLogout, .mayActivate = A::yes, .endsRestartInstall = false}},
    Row{kFSSkipped, {.endsRestartInstall = false}},
    Row{kFSRequirementsNotMetWillNotRetry, {.failure = F::willNotRetry, .failedRequirement = true}},
    Row{kFSRequirementsMet, {.mayDownload = true}},
    Row{kFSProfileInstalled, {.installed = I::yes}},
    Row{kFSHandledViaMdm, {.installed = I::yes}},
    Row{kFSProfileInstallFailed, {.failure = F::profileFailed}},
    Row{kFSProfilesCommandUnsupported, {.failure = F::profileFailed}},
    Row{kFSApplicationMissing, {.mayActivate = A::yes}},
    Row{kFSApplicationOutdated, {.mayActivate = A::yes}},
    Row{kFSSoftwareUpdateMissing, {.mayActivate = A::yes}},
    Row{kFSSoftwareUpdateOutdated, {.mayActivate = A::yes}},
};

// Compares each row with the one before it. Equal codes fail as well as descending ones: for codes
// -2, 0, 0 the check stops at the third row. A duplicate has to be refused because the search
// would return only the first of the two.
constexpr bool sortedByCode()
{
    for (std::size_t i = 1; i < kRows.size(); ++i)
        if (kRows[i - 1].code >= kRows[i].code)
            return false;
    return true;
}
// A new row put in the wrong place, or a status constant whose number moves past its neighbour's,
// stops the build here instead of making lookups miss rows.
static_assert(sortedByCode(), "the rows are looked up by binary search");

// Static storage lets statusMeaning return a reference to it that stays valid, as it does for the
// table's rows.
constexpr StatusMeaning kUnlisted{};

} // namespace

// The reference points into constant data, so a caller may keep it. Any int is accepted, and a
// code without a row is not an error.
const StatusMeaning& statusMeaning(int code)
{
    // Gives the first row whose code is not below the wanted one, which need not be a match. If
    // neighbouring rows had codes 4 and 7, a search for 5 would stop at 7.
    const auto it =
        std::lower_bound(kRows.begin(), kRows.end(), code, [](const Row& row, int c) { return row.code < c; });
    // The end test has to come first, since a code above the last row leaves nothing to read. The
    // equality test then turns a search that stopped at a higher code into the defaults.
    return it != kRows.end() && it->code == code ? it->meaning : kUnlisted;
}

} // namespace HX
