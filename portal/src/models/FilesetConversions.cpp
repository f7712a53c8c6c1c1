/*
 * Turns a daemon fileset into the catalogue model or the details model. Both conversions first
 * call fillBase for the fields they share, then add their own. The installation status is a shared
 * pointer that is handed on, so models given the same object show the same state. Unreadable icon
 * or release date text throws, so the caller never receives a half-filled model.
 */
#include "portal/src/models/FilesetConversions.h"

#include "portal/src/api/desktop/JsonFields.h"

#include <QRegularExpression>

namespace {

void fillBase(FilesetModelBase& model, const KioskFileset& fileset,
              std::shared_ptr<FilesetInstallationStatusModel> installationStatus, const QSet<qint64>& profileIds)
{
    const KioskInfo& info = fileset.kioskInfo;
    model.filesetRevisionId = fileset.filesetRevisionId;
    model.title = info.title.value_or(QString());
    model.installationStatus = std::move(installationStatus);
    // Must be set before isVpp below, whose default depends on the type.
    model.type = getFilesetType(fileset, profileIds);
    model.iconSource = info.iconData;
    if (model.iconSource) {
        // An http or https address is kept as text in iconSource and leaves iconData empty; other
        // text has to be Base64 and is decoded into iconData as well.
        static const QRegularExpression address(QStringLiteral("^https?://"));
        if (!address.match(*model.iconSource).hasMatch()) {
            // Strict decoding is what makes the error below possible; lenient decoding would drop
            // the bad characters and succeed.
            const auto decoded = QByteArray::fromBase64Encoding(model.iconSource->toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw MessageFormatError(QStringLiteral("the icon of fileset %1 is neither an address nor base64")
                                             .arg(fileset.filesetRevisionId));
            model.iconData = *decoded;
        }
    }
    model.publisher = info.publisher;
    model.itunesStoreUrl = info.itunesStoreUrl;
    // An option the daemon leaves out keeps the model's default value.
    if (fileset.installability)
        model.installability = mapInstallability(*fileset.installability);
    if (fileset.uninstallability)
        model.uninstallability = mapInstallability(*fileset.uninstallability);
    if (fileset.rebootMode)
        model.rebootMode = mapRebootMode(*fileset.rebootMode);
    model.description = info.description.value_or(QString());
    // The daemon's flag wins when present, even if it is false; without it, apps and books count
    // as true and other types as false.
    model.isVpp = fileset.isVpp.value_or(model.type == FilesetType::app || model.type == FilesetType::book);
}

} // namespace

FilesetType getFilesetType(const KioskFileset& fileset, const QSet<qint64>& profileRevisionIds)
{
    // A type text the table does not know is no error: it falls through to the checks below, just
    // like a missing one.
    if (fileset.kioskInfo.filesetType) {
        if (const auto type = mapFilesetType(*fileset.kioskInfo.filesetType))
            return *type;
    }
    // Tested before the profile ids, so a fileset that is both flagged as an update and listed as
    // a profile is an update.
    if (fileset.update.value_or(false))
        return FilesetType::update;
    if (profileRevisionIds.contains(fileset.filesetRevisionId))
        return FilesetType::profile;
    return FilesetType::app;
}

FilesetModel kioskFilesetAndStatusToFilesetModel(const KioskFileset& fileset,
                                                 std::shared_ptr<FilesetInstallationStatusModel> installationStatus,
                                                 const QSet<qint64>& profileRevisionIds,
                                                 const QHash<qint64, QString>& categoryNames)
{
    FilesetModel model;
    fillBase(model, fileset, std::move(installationStatus), profileRevisionIds);
    model.updateAvailable = fileset.updateAvailable.value_or(false);
    model.categoryId = fileset.kioskInfo.categoryId;
    // The id is kept even when no name is known for it, so categoryId may be set while
    // categoryName is not.
    if (model.categoryId && categoryNames.contains(*model.categoryId))
        model.categoryName = categoryNames.value(*model.categoryId);
    return model;
}

FilesetDetailsModel kioskFilesetAndStatusToDetailsModel(const KioskFileset& fileset,
                                                        std::shared_ptr<FilesetInstallationStatusModel> installationStatus)
{
    FilesetDetailsModel model;
    // No profile ids are passed, so here the type can be profile only when the fileset's own type
    // text says so.
    fillBase(model, fileset, std::move(installationStatus), {});
    model.updateAvailable = false;
    model.version = fileset.kioskInfo.version;
    if (fileset.kioskInfo.size)
        model.sizeDisplay = fileset.kioskInfo.size->displayValue;
    if (fileset.kioskInfo.releaseDate) {
        // Text with an offset is converted, so 10:00Z reads 12:00 in a UTC+2 zone; text without
        // one is already taken as local time.
        const QDateTime date = QDateTime::fromString(*fileset.kioskInfo.releaseDate, Qt::ISODateWithMs);
        // Only a missing date leaves the field empty; text that cannot be parsed throws.
        if (!date.isValid())
            throw MessageFormatError(QStringLiteral("the release date \"%1\" is not an ISO-8601 date")
                                         .arg(*fileset.kioskInfo.releaseDate));
        model.releaseDate = date.toLocalTime();
    }
    return model;
}
