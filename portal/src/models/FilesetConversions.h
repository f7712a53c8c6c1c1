#pragma once
// The conversion library: a daemon's KioskFileset with its shared installation state becomes
// the portal's catalogue or details model.

#include "portal/src/api/desktop/KioskFileset.h"
#include "portal/src/models/FilesetDetailsModel.h"
#include "portal/src/models/FilesetModel.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

// getFilesetType: the info's type when the table has one, else update when the "update" flag
// is set, else profile when the revision id is among profileRevisionIds, else app.
FilesetType getFilesetType(const KioskFileset& fileset, const QSet<qint64>& profileRevisionIds);

// Both throw MessageFormatError for an icon text that is neither an address nor base64, and the
// details one for a release date that is not ISO-8601.
FilesetModel kioskFilesetAndStatusToFilesetModel(const KioskFileset& fileset,
                                                 std::shared_ptr<FilesetInstallationStatusModel> installationStatus,
                                                 const QSet<qint64>& profileRevisionIds,
                                                 const QHash<qint64, QString>& categoryNames);
FilesetDetailsModel kioskFilesetAndStatusToDetailsModel(const KioskFileset& fileset,
                                                        std::shared_ptr<FilesetInstallationStatusModel> installationStatus);
