#pragma once
// What the server link asks of the rooms above it: the policy and upgrader parts a connection
// owns, the inventory's answers about the link, and the catalog that takes the check-in's
// replies. The daemon installs them at start-up; with nothing installed a connection has no
// policy manager (never blocked) and no upgrader, answers no inventory, and sends model 0.
// Installed before any connection exists; safe from any thread.

#include <QList>
#include <QString>

class ClientUpgraderManager;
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
};

// Returns the hooks installed before, so a test can put them back.
ServerLinkHooks installServerLinkHooks(const ServerLinkHooks& hooks);
ServerLinkHooks serverLinkHooks();

} // namespace HX
