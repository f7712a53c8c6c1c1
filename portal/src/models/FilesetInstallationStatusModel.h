#pragma once
// The installation state the portal keeps for one fileset revision between state messages,
// shared by every model of that fileset (so a change is seen by every screen at once).
// Changed only by the API client's state handling and the action controls; one thread.

#include "portal/src/models/FilesetStatus.h"

#include <QDateTime>
#include <QString>

#include <optional>

class FilesetInstallationStatusModel {
public:
    std::optional<QDateTime> requestTime;   // UTC; an operation asked for and still outstanding
    std::optional<FilesetStatus> statusBeforeRequest;
    std::optional<QString> errorMessage;
    FilesetStatus status = FilesetStatus::uninitialized;
    bool reportPending = false;
    // Why the daemon refused this portal's last request; the fileset keeps the state the
    // daemon reports. Cleared by the next request.
    std::optional<QString> refusedWith;
    // How much of a requested installation the daemon reports done (its download), from 0 to 1;
    // none when it reports nothing or the fileset is not pending installation.
    std::optional<double> progress;
    // An operation that resetPendingOperation took back because a link went down, remembered
    // until the daemon next reports the fileset: still in progress then, it is shown again.
    struct Interrupted {
        FilesetStatus status;
        std::optional<QDateTime> requestTime;
    };
    std::optional<Interrupted> interrupted;

    void requestInstallation();
    void requestReinstallation();
    void requestUninstallation();
    // A status the daemon reported (through the status map) with its error text.
    void updateStatus(FilesetStatus newStatus, const std::optional<QString>& error);
    // A link went down (the daemon's to the server, or ours to the daemon): a pending request
    // goes back to where it started.
    void resetPendingOperation();
    void clearReportStatus() { reportPending = false; }
    // The fraction the daemon sent with the fileset's state, kept while installation is pending.
    void updateProgress(std::optional<double> fraction);

    bool isError() const { return isErrorStatus(status); }
    bool isInstallError() const;
};
