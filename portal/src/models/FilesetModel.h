#pragma once
// The portal's views of a fileset (catalogue entry and details) and of the category tree, and
// the conversions from the daemon's KioskFileset. The installation state is shared, not copied.

#include "portal/src/api/desktop/KioskCategory.h"
#include "portal/src/api/desktop/KioskFileset.h"
#include "portal/src/models/FilesetInstallationStatusModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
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

struct FilesetCategoryModel {
    qint64 id = 0;
    QString name;
    QString iconData;
    std::optional<qint64> parentId;   // none: a top-level category
    QMap<qint64, FilesetCategoryModel> subcategories;

    static FilesetCategoryModel fromKioskCategory(const KioskCategory& category);
    bool operator==(const FilesetCategoryModel&) const = default;
};

struct FilesetCategories {
    QMap<qint64, FilesetCategoryModel> rootCategories;
    QMap<qint64, FilesetCategoryModel> usedCategories;
};

struct FilesetModel : FilesetModelBase {
    std::optional<QString> categoryName;
    std::optional<qint64> categoryId;

    // The status is read at the moment of comparison.
    bool operator==(const FilesetModel& other) const;

    // Case-insensitive literal search in the title; none matches everything.
    bool matchesSearch(const std::optional<QString>& text) const;
    bool matchesStatus(const std::optional<FilesetStatusFilter>& filter) const;
    bool matchesCategory(const std::optional<FilesetCategoryModel>& category,
                         const std::optional<FilesetCategories>& categories) const;
};

struct FilesetDetailsModel : FilesetModelBase {
    std::optional<QString> version;
    std::optional<QString> sizeDisplay;
    std::optional<QDateTime> releaseDate;   // local time
};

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
