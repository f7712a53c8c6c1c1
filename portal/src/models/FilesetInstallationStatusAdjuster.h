#pragma once
// One shared installation state per fileset revision id, made on first use and kept for the
// life of the API client.

#include "portal/src/models/FilesetInstallationStatusModel.h"

#include <QHash>

#include <memory>

class FilesetInstallationStatusAdjuster {
public:
    std::shared_ptr<FilesetInstallationStatusModel> installationStatus(qint64 revisionId);

private:
    QHash<qint64, std::shared_ptr<FilesetInstallationStatusModel>> m_models;
};
