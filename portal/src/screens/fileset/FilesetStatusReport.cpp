/*
 * Turns the outcome of a fileset's last request into one report. A refusal is examined first, then
 * success, then the error statuses, and the kind chosen decides what else is filled in: strip
 * kinds carry a text, the two dialog kinds leave it empty. The pending flag tested at the start is
 * cleared at the end, so a second call for the same outcome returns kind nothing.
 */
#include "portal/src/screens/fileset/FilesetStatusReport.h"

#include "portal/src/api/ServerApi.h"
#include "portal/src/screens/fileset/FilesetActionTexts.h"

FilesetStatusReport reportFilesetStatus(const FilesetModelBase& fileset, const Translate& t)
{
    FilesetStatusReport report;
    const auto& s = fileset.installationStatus;
    if (!s || !s->reportPending)
        return report;
    // Chooses the wording for every outcome below: a timeout of a request made from installed
    // reads as a failed uninstallation, from another status as a failed installation.
    const bool wasUninstall = s->statusBeforeRequest == FilesetStatus::installed;
    const QString& title = fileset.title;
    if (s->refusedWith && *s->refusedWith == ServerApi::notSignedInReason()) {
        report.kind = FilesetStatusReport::Kind::refused;
        report.text = FilesetActionTexts::N1.in(t);
    } else if (s->refusedWith) {
        report.kind = FilesetStatusReport::Kind::error;
        report.text = wasUninstall ? t.appUninstallationFailedWithError(title, *s->refusedWith)
                                   : t.appInstallationFailedWithError(title, *s->refusedWith);
    } else if (!s->isError()) {
        report.kind = FilesetStatusReport::Kind::success;
        if (wasUninstall)
            report.text = t.appUninstallationSuccessful(title);
        else if (fileset.type == FilesetType::update)
            report.text = t.appUpdateInstallationSuccessful(title);
        else
            report.text = t.appInstallationSuccessful(title);
    } else {
        switch (s->status) {
        case FilesetStatus::installationError:
        case FilesetStatus::uninstallationError:
        case FilesetStatus::timeout: {
            // A missing errorMessage becomes an empty string, so the failure sentence is still
            // built.
            const QString error = s->status == FilesetStatus::timeout ? FilesetActionTexts::R1.in(t)
                                                                      : s->errorMessage.value_or(QString());
            report.kind = FilesetStatusReport::Kind::error;
            report.text = wasUninstall ? t.appUninstallationFailedWithError(title, error)
                                       : t.appInstallationFailedWithError(title, error);
            break;
        }
        case FilesetStatus::appStoreNoVppUser:
        case FilesetStatus::appStoreVppUserNotAssociated:
        case FilesetStatus::appStoreVppUserIsRetired:
            report.kind = FilesetStatusReport::Kind::vppLicenseNeededModal;
            break;
        default:
            report.kind = FilesetStatusReport::Kind::installationFailedModal;
            report.retry = !wasUninstall;
            break;
        }
    }
    // Every branch above has to reach this call; a return inside one would leave the flag set and
    // the same outcome would be told again.
    s->clearReportStatus();
    return report;
}
