#include "QtClient/ClientUpgraderManager.h"

#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

ClientUpgraderManager::ClientUpgraderManager(QObject* parent)
    : QObject(parent)
{
}

ClientUpgraderManager::~ClientUpgraderManager() = default;

QString ClientUpgraderManager::getInstalledUpgraderVersion()
{
    const QString path = getClientUpgraderPath();
    if (!QFileInfo::exists(path)) {
        LOG_INFO("Upgrader not found at %1", path);
        return QString();
    }
    const HX::ProcessResult result =
        HX::runProcess(HX::ProcessRequest::command(path, {QStringLiteral("--version")}, 5000));
    if (!result.ended()) {
        LOG_FATAL("Failed to get upgrader version");
        return QString();
    }
    const QString version = QString::fromUtf8(result.standardOutput).trimmed();
    LOG_DEBUG("Current upgrader version: %1", version);
    return version;
}

void ClientUpgraderManager::ensureUpgraderInstalled(const QString& availableUpgraderVersion)
{
    if (availableUpgraderVersion.isEmpty())
        return;
    LOG_DEBUG("[%1] The server offers upgrader version %2.", "ensureUpgraderInstalled", availableUpgraderVersion);
}

void ClientUpgraderManager::writeUpgradeSchedulingMarker(const QString& path, bool scheduled,
                                                         const QString& availableClientVersion,
                                                         const QString& availableClientRevision)
{
    const QJsonObject marker{{QStringLiteral("scheduled_for_upgrade"), scheduled},
                             {QStringLiteral("available_client_version"), availableClientVersion},
                             {QStringLiteral("available_client_revision"), availableClientRevision}};
    QString error;
    // The upgrade helper reads it as root; nobody else needs to write it.
    if (!HX::SafeFile::write(path, QJsonDocument(marker).toJson(QJsonDocument::Compact), 0644, &error))
        LOG_WARN("Failed to write upgrade marker file: %1", error);
}
