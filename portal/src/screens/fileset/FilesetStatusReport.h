#pragma once
// reportFilesetStatus: what the user is told once the fileset's last request from this portal
// has reached its outcome (the status model's reportPending), after which the flag is cleared
// so that every outcome is told once. The caller shows the strip or opens the dialog.

#include "portal/src/models/FilesetModelBase.h"
#include "portal/src/utils/Translate.h"

#include <QString>

struct FilesetStatusReport {
    // refused: the daemon did not act for this account (it is not signed in); the strip says so
    // and stays when the daemon then closes the connection.
    enum class Kind { nothing, success, error, refused, installationFailedModal, vppLicenseNeededModal };
    Kind kind = Kind::nothing;
    QString text;           // the strip's text
    bool retry = false;     // the failure dialog's onRetry is set (not after an uninstall)
};

FilesetStatusReport reportFilesetStatus(const FilesetModelBase& fileset, const Translate& translate);
