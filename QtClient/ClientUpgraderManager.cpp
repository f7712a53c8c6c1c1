#include "QtClient/ClientUpgraderManager.h"

#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"

#include <QFileInfo>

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
