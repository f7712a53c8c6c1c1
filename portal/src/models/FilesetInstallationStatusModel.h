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

    void requestInstallation();
    void requestReinstallation();
    void requestUninstallation();
    // A status the daemon reported (through the status map) with its error text.
    void updateStatus(FilesetStatus newStatus, const std::optional<QString>& error);
    // The daemon lost its server connection: a pending request goes back to where it started.
    void resetPendingOperation();
    void clearReportStatus() { reportPending = false; }

    bool isError() const { return isErrorStatus(status); }
    bool isInstallError() const;
};
