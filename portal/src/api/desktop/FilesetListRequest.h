#pragma once
// The install, uninstall and reinstall requests: the filesets exactly as last received.

#include "portal/src/api/desktop/KioskFileset.h"

#include <QJsonObject>
#include <QList>

struct FilesetListRequest {
    QList<KioskFileset> filesets;

    static FilesetListRequest fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const FilesetListRequest&) const = default;
};

struct InstallRequest : FilesetListRequest {};
struct UninstallRequest : FilesetListRequest {};
struct ReinstallRequest : FilesetListRequest {};
