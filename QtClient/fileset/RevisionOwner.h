#pragma once
// What a revision asks of the catalog that holds it: status reports, script records, profile
// install types, the paths other revisions use, licence statuses, the portal and the server
// link. The catalog implements it; a revision made without one reports nothing. Main thread
// only, like the catalog.

#include "core/foundation/FilesetStatusValue.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <unordered_set>

class KioskServer;

namespace gpb_client {
class FilesetScriptStatus;
}

namespace HX {

class FilesetContainer;
class ServerConnection;

class RevisionOwner {
public:
    // The process's catalog once it has been made; null before (makes none). Any thread.
    static RevisionOwner* installed();
    // Set by the daemon's start-up; returns the source installed before, so a test can put it back.
    using Source = RevisionOwner* (*)();
    static Source installSource(Source source);

    virtual ~RevisionOwner() = default;

    // Hands the revision's status changes and reboot messages on as the owner's own.
    virtual void connectRevision(FilesetContainer* revision) = 0;

    // Reports and stores the status (saving when asked); sendFilesetStatus only reports.
    virtual void setFilesetRevisionStatus(uint revisionID, uint version, FilesetStatusValue status, bool save,
                                          uint associationID, const char* file = "", int line = 0) = 0;
    virtual void sendFilesetStatus(FilesetStatusValue status, uint revisionID, uint version, int percentage,
                                   uint associationID, const char* file = "", int line = 0) = 0;
    virtual void setScriptStatus(uint revisionID, const gpb_client::FilesetScriptStatus& status) = 0;

    // Profile install types per scope (1 the system, 2 the signed-in user).
    virtual int profileInstallType(const QString& profileID, int scope) const = 0;
    virtual void setProfileInstallType(const QString& profileID, int scope, int type) = 0;
    virtual QStringList usersForProfileByType(const QString& profileID, int scope) const = 0;
    virtual void removeInstalledByInfo(const QString& profileID, int scope) = 0;
    virtual bool mdmEnrolled() const = 0;

    // The file (folder) paths that revisions other than revisionID use.
    virtual void getAllWaitingAndActivepaths(std::unordered_set<QString>& paths, uint revisionID) const = 0;
    virtual void getAllWaitingAndActiveFolders(std::unordered_set<QString>& paths, uint revisionID) const = 0;
    virtual FilesetStatusValue getLicenseStatus(uint revisionID) const = 0;

    // The portal.
    virtual void setGuiText(const QString& text) = 0;
    virtual void setGuiProgress(double fraction) = 0;
    virtual KioskServer* kioskServer() const = 0;
    virtual ServerConnection* serverConnection() const = 0;
    // The revision held under the ID; null for none. A download reports as it: while a newer
    // version is made from it, the held one is the older.
    virtual QSharedPointer<FilesetContainer> heldRevision(uint revisionID) const = 0;
};

} // namespace HX
