#pragma once
// What the server link asks of the rooms above it: the policy and upgrader parts a connection
// owns, the inventory's answers about the link, the catalog that takes the check-in's replies,
// the revisions it downloads and reports on, and the revisions' use of the link. The daemon
// installs them at start-up; with nothing installed a connection has no policy manager (never
// blocked) and no upgrader, answers no inventory, sends model 0, finds no revision to download
// and reads no container. Installed before any connection exists; safe from any thread.

#include "QtClient/server/RevisionDownload.h"

#include "core/foundation/FilesetStatusValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

class ClientUpgraderManager;
class FilesetSyncProcessor;
class PolicyManager;

namespace HX {

class ServerConnection;

struct ServerLinkHooks {
    // Parts of a connection: the policy manager is its child, the upgrader its own.
    PolicyManager* (*makePolicyManager)(ServerConnection* connection) = nullptr;
    bool (*runBlockerScript)(PolicyManager* policies, bool withoutCache) = nullptr;
    ClientUpgraderManager* (*makeUpgrader)() = nullptr;
    void (*deleteUpgrader)(ClientUpgraderManager* upgrader) = nullptr;
    void (*ensureUpgraderInstalled)(ClientUpgraderManager* upgrader, const QString& version) = nullptr;
    void (*writeUpgradeMarker)(ClientUpgraderManager* upgrader, const QString& path, bool scheduled,
                               const QString& version, const QString& revision) = nullptr;
    // The inventory's questions about the link, answered by this connection from now on.
    void (*provideInventoryAnswers)(ServerConnection* connection) = nullptr;
    // The catalog's side of the check-in and of the link's state.
    int (*modelNumber)() = nullptr;
    void (*reactivate)(uint topFileset, const QList<uint>& dependencies) = nullptr;
    void (*checkRestrictions)() = nullptr;
    void (*disconnected)() = nullptr;
    ServerConnection* (*catalogConnection)() = nullptr;
    // The catalog's revisions, by revision ID: nothing (or no files) for one it does not hold.
    std::optional<RevisionDownload> (*revisionForDownload)(uint revisionId) = nullptr;
    FilesToFetch (*revisionFiles)(uint revisionId) = nullptr;
    // Makes the passive copy of each file whose active copy matches it exactly by a link; the
    // IDs of those linked.
    std::vector<quint32> (*linkMatchingActiveCopies)(uint revisionId) = nullptr;
    void (*setRevisionStatus)(uint revisionId, FilesetStatusValue status, float progress) = nullptr;
    // What the connection's status report of the revision carries beside its status.
    RevisionReport (*revisionReport)(const ServerConnection& connection, uint revisionId) = nullptr;
    // The properties of a container file on disk; nothing when it cannot be read.
    std::optional<QByteArray> (*containerProperties)(uint revisionId, uint version) = nullptr;
    // Fetches a container file: 0 when it is there afterwards, 13 when it cannot be had now.
    int (*fetchContainer)(uint revisionId, uint version) = nullptr;
    // The revisions fetch their containers through the connection while it exists, and use the
    // HTTPS fileset storage (null: none) the connection hands them.
    void (*connectionMade)(ServerConnection* connection) = nullptr;
    void (*connectionGone)() = nullptr;
    void (*httpsSyncChanged)(FilesetSyncProcessor* processor) = nullptr;
};

// Returns the hooks installed before, so a test can put them back.
ServerLinkHooks installServerLinkHooks(const ServerLinkHooks& hooks);
ServerLinkHooks serverLinkHooks();

} // namespace HX
