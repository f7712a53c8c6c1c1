#pragma once
// What every view of a fileset needs. Immutable apart from the installation state it points
// to, which is shared by every model of the same revision id.

#include "portal/src/models/FilesetInstallationStatusModel.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct FilesetModelBase {
    qint64 filesetRevisionId = -1;
    QString title;
    std::shared_ptr<FilesetInstallationStatusModel> installationStatus;
    FilesetType type = FilesetType::app;
    std::optional<QString> iconSource;   // as received: base64 image bytes or an http(s) address
    std::optional<QByteArray> iconData;  // decoded once; none for an address
    std::optional<QString> publisher;
    std::optional<QString> itunesStoreUrl;
    std::optional<FilesetInstallability> installability;
    std::optional<FilesetInstallability> uninstallability;
    std::optional<FilesetRebootMode> rebootMode;
    QString description;   // HTML
    bool isVpp = false;
    bool updateAvailable = false;

    FilesetStatus status() const
    {
        return installationStatus ? installationStatus->status : FilesetStatus::uninitialized;
    }
};
