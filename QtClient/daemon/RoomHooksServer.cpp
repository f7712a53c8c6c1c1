// What the server link hands up to the rooms above it.
#include "QtClient/daemon/RoomHooks.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/ServerLinkViews.h"
#include "QtClient/inventory/InventorySources.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerLinkHooks.h"
#include "QtClient/upgrade/ClientUpgraderManager.h"

#include <QPointer>

namespace HX {
namespace {

void provideInventoryAnswers(ServerConnection* connection)
{
    InventorySources* sources = InventorySources::instance();
    // The scans may still ask while the process winds down.
    const QPointer<PolicyManager> policies(connection->policyManager());
    sources->policyInfo = [policies] { return policies ? policies->policyInfo() : JsonObjectList<HXIPolicy>(); };
    QObject::connect(connection->policyManager(), &PolicyManager::policyChanged, sources,
                     &InventorySources::policyChanged);
    const QPointer<ServerConnection> self(connection);
    sources->allowedUserDataCollection = [self] { return self && self->allowUserDataCollection(); };
    sources->lastAllowed = [self] { return !self || self->lastAllowed(); };
    // Read from the pool: these three are safe on any thread.
    sources->upstream = [self] {
        UpstreamState state;
        if (self) {
            state.host = self->currentUpstreamHost();
            state.port = self->currentUpstreamPort();
            state.messagingUpstream = self->currentMessagingUpstream();
        }
        return state;
    };
    QObject::connect(connection, &ServerConnection::lockStatusChanged, sources, &InventorySources::lockStatusChanged,
                     Qt::UniqueConnection);
    sources->filesetsForInventory = [] {
        Catalog* catalog = Catalog::instanceIfCreated();
        return catalog ? catalog->getListForInventory() : JsonObjectList<HXIFileset>();
    };
}

// The catalog's revision by id; null when it holds none.
QSharedPointer<FilesetContainer> heldRevision(uint revisionId)
{
    return Catalog::instance()->inventoryFileset(revisionId);
}

Catalog* catalogOf(QObject* parent)
{
    if (auto* catalog = qobject_cast<Catalog*>(parent))
        return catalog;
    return Catalog::instance();
}

RevisionReport revisionReport(const ServerConnection& connection, uint revisionId)
{
    const Catalog* catalog = catalogOf(connection.parent());
    RevisionReport report;
    report.installType = catalog->filesetInstallType(revisionId);
    report.scripts = catalog->scriptStatus(revisionId);
    report.selectedByDefault = catalog->isSelectedByDefault(revisionId);
    return report;
}

std::vector<quint32> linkMatchingActiveCopies(uint revisionId)
{
    std::vector<quint32> linked;
    const QSharedPointer<FilesetContainer> revision = heldRevision(revisionId);
    if (!revision)
        return linked;
    for (const auto& [id, file] : revision->files) {
        if (file->activeFileDataMatchesExactly() && file->makeHardLink())
            linked.push_back(id);
    }
    return linked;
}

} // namespace

void installServerRoomHooks()
{
    ServerLinkHooks hooks;
    hooks.makePolicyManager = [](ServerConnection* connection) { return new PolicyManager(connection); };
    hooks.runBlockerScript = [](PolicyManager* policies, bool withoutCache) {
        return policies->executeBlockerScript(withoutCache);
    };
    hooks.makeUpgrader = [] { return new ClientUpgraderManager(); };
    hooks.deleteUpgrader = [](ClientUpgraderManager* upgrader) { delete upgrader; };
    hooks.ensureUpgraderInstalled = [](ClientUpgraderManager* upgrader, const QString& version) {
        upgrader->ensureUpgraderInstalled(version);
    };
    hooks.writeUpgradeMarker = [](ClientUpgraderManager* upgrader, const QString& path, bool scheduled,
                                  const QString& version, const QString& revision) {
        upgrader->writeUpgradeSchedulingMarker(path, scheduled, version, revision);
    };
    hooks.provideInventoryAnswers = &provideInventoryAnswers;
    hooks.modelNumber = [] { return int(Catalog::instance()->modelNumber()); };
    hooks.reactivate = [](uint topFileset, const QList<uint>& dependencies) {
        Catalog::instance()->setTopFilesetAndDepsForReactivation({topFileset, dependencies});
    };
    hooks.checkRestrictions = [] { Catalog::instance()->checkRestrictions(); };
    hooks.disconnected = [] {
        // A catalog that does not exist yet starts disconnected; making one here would read the
        // catalog file long before the main controller is set up.
        if (Catalog* catalog = Catalog::instanceIfCreated())
            catalog->setConnected(false);
    };
    hooks.catalogConnection = [] {
        Catalog* catalog = Catalog::instanceIfCreated();
        return catalog ? catalog->serverConnection() : nullptr;
    };
    hooks.revisionForDownload = [](uint revisionId) -> std::optional<RevisionDownload> {
        const QSharedPointer<FilesetContainer> revision = heldRevision(revisionId);
        if (!revision)
            return std::nullopt;
        return revisionDownloadView(*revision);
    };
    hooks.revisionFiles = [](uint revisionId) {
        const QSharedPointer<FilesetContainer> revision = heldRevision(revisionId);
        return revision ? filesToFetch(revision->files) : FilesToFetch();
    };
    hooks.linkMatchingActiveCopies = &linkMatchingActiveCopies;
    hooks.setRevisionStatus = [](uint revisionId, FilesetStatusValue status, float progress) {
        if (const QSharedPointer<FilesetContainer> revision = heldRevision(revisionId))
            revision->setStatus(status, progress);
    };
    hooks.revisionReport = &revisionReport;
    hooks.containerProperties = [](uint revisionId, uint version) -> std::optional<QByteArray> {
        FilesetContainer container(nullptr, revisionId, version, 0, QString(), QString(), kFSSuccess, 0);
        if (container.processFilesetContainer() != 0)
            return std::nullopt;
        return container.properties().toData(true);
    };
    hooks.fetchContainer = [](uint revisionId, uint version) {
        FilesetContainer container(nullptr, revisionId, version, 0, QString(), QString(), kFSSuccess, 0);
        return container.downloadFilesetContainer();
    };
    hooks.connectionMade = [](ServerConnection* connection) {
        FilesetContainer::setContainerFetcher(
            [connection](uint revisionId, uint version, char fork, const QString& path) {
                return int(connection->downloadMacFileFork(revisionId, version, fork, path));
            });
    };
    hooks.connectionGone = [] {
        FilesetContainer::setHttpsSyncProcessor(nullptr);
        FilesetContainer::setContainerFetcher(nullptr);
    };
    hooks.httpsSyncChanged = [](FilesetSyncProcessor* processor) {
        FilesetContainer::setHttpsSyncProcessor(processor);
    };
    installServerLinkHooks(hooks);
}

} // namespace HX
