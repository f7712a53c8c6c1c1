#pragma once
// One fileset revision as the client knows it: identity, status with the time of its last
// change, the manifest values the catalog attaches, and (once its container file is read) its
// properties. Least form: what the catalog stores, restores, sorts and prints; the file,
// folder and activation operations arrive with fileset storage. Main thread.

#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/PListDocument.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <unordered_set>

namespace gpb_client {
class UserManifestFileset;
}

namespace HX {

class Catalog;

class FilesetContainer : public QObject {
    Q_OBJECT
public:
    // Connects statusUpdated and rebootMessageChanged to the catalog's signals of the same
    // meaning (when a catalog is given); the catalog is not owned.
    FilesetContainer(Catalog* catalog, uint revisionId, uint version, uint filesetId, QString name,
                     QString revisionName, FilesetStatusValue status, long statusTime);

    // True for the statuses 0, 4, 7, 10, 102, 109 and 110, otherwise filesActive.
    bool isActive() const;
    // Nothing when progress is 0 and the status is unchanged; otherwise stores it with the
    // current time and emits statusUpdated.
    void setStatus(FilesetStatusValue status, float progress = 0);
    // Reads the properties stored in the container file "Fileset<revision>v<version>" of the
    // data root and takes the name from them; 0 on success. Later calls find it read.
    int processFilesetContainer();
    QString containerPath() const;

    // The text that names a revision in log lines and the status print.
    static QString getLogDescription(const QString& name, uint filesetId, const QString& revisionName,
                                     uint revisionId, bool both);
    static QString getLogDescription(const gpb_client::UserManifestFileset& entry, bool both);

    Catalog* catalog;
    uint revisionId;
    uint version;
    QString name;
    QString revisionName;
    bool filesActive = false;
    bool containerProcessed = false;
    FilesetStatusValue status;
    std::int64_t statusTime;
    std::int64_t rebootDeadline = 0;
    PListDocument filesetProperties;
    uint filesetId;
    uint associationId = 0;
    uint distanceToTarget = 0;
    bool updateAvailable = false;
    // The revisions whose activation activated this one as a dependency.
    std::unordered_set<uint> _dependentRevisions;

Q_SIGNALS:
    void statusUpdated(uint fsid, FilesetStatusValue status, uint time, float progress = 0);
    void rebootMessageChanged(const QString& message, const QString& detail);
};

} // namespace HX
