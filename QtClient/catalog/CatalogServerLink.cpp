// The catalog as the owner of its server link: the port the connection asks, the parts the
// catalog makes for it, and the one-way calls it takes from it.
#include "QtClient/catalog/Catalog.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/upgrade/ClientUpgraderManager.h"

namespace HX {

ServerConnection* Catalog::makeServerConnection()
{
    // Made while the catalog's own members are: nothing here reads them.
    auto* connection = new ServerConnection(this, this);
    auto* upgrader = new ClientUpgraderManager(connection);
    connect(connection, &ServerConnection::upgraderInstallWanted, upgrader,
            &ClientUpgraderManager::ensureUpgraderInstalled);
    connect(connection, &ServerConnection::upgradeMarkerWanted, upgrader,
            &ClientUpgraderManager::writeUpgradeSchedulingMarker);
    connect(connection, &ServerConnection::reactivationRequested, this,
            [this](uint topFileset, const QList<uint>& dependencies) {
                setTopFilesetAndDepsForReactivation({topFileset, dependencies});
            });
    connect(connection, &ServerConnection::restrictionsCheckWanted, this, [this] { checkRestrictions(); });
    // The loss a retry said (resetConnection) ends with the next exchange that goes through.
    connect(connection, &ServerConnection::connectionBack, this, [this] { takeConnectionBack(); });

    // The revisions fetch their containers through this connection while it exists.
    FilesetContainer::setContainerFetcher([connection](uint revisionId, uint version, char fork, const QString& path) {
        return int(connection->downloadMacFileFork(revisionId, version, fork, path));
    });
    // The connection is the context: it ends as a child of the catalog, after the catalog's own
    // connections are gone.
    connect(connection, &ServerConnection::httpsStorageChanged, connection,
            [](FilesetSyncProcessor* processor) { FilesetContainer::setHttpsSyncProcessor(processor); });
    connect(connection, &ServerConnection::ending, connection, [] {
        FilesetContainer::setHttpsSyncProcessor(nullptr);
        FilesetContainer::setContainerFetcher(nullptr);
    });
    return connection;
}

PolicyManager* Catalog::makePolicyManager(ServerConnection& connection) { return new PolicyManager(&connection); }

bool Catalog::runBlockerScript(PolicyManager& policies, bool withoutCache)
{
    return policies.executeBlockerScript(withoutCache);
}

int Catalog::checkInModelNumber() const { return int(modelNumber()); }

RevisionReport Catalog::revisionReport(uint revisionId) const
{
    RevisionReport report;
    report.installType = filesetInstallType(revisionId);
    report.scripts = scriptStatus(revisionId);
    report.selectedByDefault = isSelectedByDefault(revisionId);
    return report;
}

std::optional<QByteArray> Catalog::containerProperties(uint revisionId, uint version)
{
    FilesetContainer container(nullptr, revisionId, version, 0, QString(), QString(), kFSSuccess, 0);
    if (container.processFilesetContainer() != 0)
        return std::nullopt;
    return container.properties().toData(true);
}

int Catalog::fetchContainer(uint revisionId, uint version)
{
    FilesetContainer container(nullptr, revisionId, version, 0, QString(), QString(), kFSSuccess, 0);
    return container.downloadFilesetContainer();
}

QSharedPointer<FilesetContainer> Catalog::heldRevision(uint revisionID) const { return inventoryFileset(revisionID); }

} // namespace HX
