#include "QtClient/FilesetContainer.h"

#include "QtClient/Catalog.h"
#include "QtClient/PathTool.h"

#include "core/fileset/FilesetContainerReader.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QCoreApplication>

#include <stdexcept>

namespace HX {

FilesetContainer::FilesetContainer(Catalog* catalog_, uint revisionId_, uint version_, uint filesetId_, QString name_,
                                   QString revisionName_, FilesetStatusValue status_, long statusTime_)
    : catalog(catalog_)
    , revisionId(revisionId_)
    , version(version_)
    , name(std::move(name_))
    , revisionName(std::move(revisionName_))
    , status(status_)
    , statusTime(statusTime_)
    , filesetId(filesetId_)
{
    if (catalog) {
        connect(this, &FilesetContainer::statusUpdated, catalog,
                &Catalog::filesetStatusChanged);
        connect(this, &FilesetContainer::rebootMessageChanged, catalog, &Catalog::rebootMessageChanged);
    }
}

bool FilesetContainer::isActive() const
{
    switch (status) {
    case 0:
    case 4:
    case 7:
    case 10:
    case 102:
    case 109:
    case 110:
        return true;
    default:
        return filesActive;
    }
}

void FilesetContainer::setStatus(FilesetStatusValue newStatus, float progress)
{
    if (progress == 0 && newStatus == status)
        return;
    LOG_DEBUG("%1 changing status to %2", getLogDescription(name, filesetId, revisionName, revisionId, true),
              static_cast<int>(newStatus));
    status = newStatus;
    statusTime = unitTestCurrentTime();
    Q_EMIT statusUpdated(revisionId, status, static_cast<uint>(statusTime), progress);
}

QString FilesetContainer::containerPath() const { return PathTool::getFilesetContainerPathFor(revisionId, version); }

int FilesetContainer::processFilesetContainer()
{
    if (containerProcessed)
        return 0;
    try {
        FilesetContainerReader reader(revisionId, containerPath());
        filesetProperties = PListDocument(reader.extractProperties());
    } catch (const std::exception& e) {
        LOG_DEBUG("[%1] %2", "processFilesetContainer", e.what());
        return -1;
    }
    const QString propertyName = filesetProperties.value(QStringLiteral("name")).toString();
    if (!propertyName.isEmpty())
        name = propertyName;
    containerProcessed = true;
    return 0;
}

QString FilesetContainer::getLogDescription(const QString& name, uint filesetId, const QString& revisionName,
                                            uint revisionId, bool both)
{
    QString text = QCoreApplication::translate("HX::FilesetContainer", "Fileset ") + name;
    if (name.isEmpty())
        text += QStringLiteral("ID ") + QString::number(filesetId);
    else if (both)
        text += QStringLiteral(", ID ") + QString::number(filesetId);
    text += QStringLiteral(", ") + QCoreApplication::translate("HX::FilesetContainer", "revision ") + revisionName;
    if (revisionName.isEmpty())
        text += QStringLiteral("ID ") + QString::number(revisionId);
    else if (both)
        text += QStringLiteral(", ID ") + QString::number(revisionId);
    return text;
}

QString FilesetContainer::getLogDescription(const gpb_client::UserManifestFileset& entry, bool both)
{
    return getLogDescription(QString::fromStdString(entry.fileset_name()), entry.id(),
                             QString::fromStdString(entry.fileset_revision_name()), entry.revision_id(), both);
}

} // namespace HX
