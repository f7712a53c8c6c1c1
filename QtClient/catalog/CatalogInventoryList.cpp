// The catalog's list of installed fileset revisions for the inventory, and the containers the
// inventory searches for script variables.

#include "QtClient/catalog/Catalog.h"

#include "QtClient/fileset/FilesetContainer.h"

#include "model/HXIFileset.h"
#include "model/JsonObjectList.h"

#include <QDateTime>

namespace HX {

JsonObjectList<HXIFileset> Catalog::getListForInventory() const
{
    JsonObjectList<HXIFileset> list;
    // QMap: ascending revision IDs.
    for (auto it = _inventory.cbegin(); it != _inventory.cend(); ++it) {
        FilesetContainer* revision = it.value().data();
        if (!revision)
            continue;
        const bool skipped = revision->status == static_cast<FilesetStatusValue>(210);
        if (!skipped && !(revision->isActive() && revision->status != static_cast<FilesetStatusValue>(-51)))
            continue;
        HXIFileset fileset;
        fileset.setFileset_id(revision->filesetId);
        fileset.setRevision_id(it.key());
        fileset.setInstall_date(QDateTime::fromSecsSinceEpoch(revision->statusTime, Qt::UTC));
        fileset.setInstall_size(revision->totalSizeBytes());
        fileset.setKiosk(filesetInstallType(it.key()) == 1);
        fileset.setName(revision->name);
        fileset.setVersion(revision->version);
        list.push_back(fileset);
    }
    return list;
}

QList<QSharedPointer<FilesetContainer>> Catalog::inventoryContainers() const
{
    return _inventory.values();
}

} // namespace HX
