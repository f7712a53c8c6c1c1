/*
 * Reads the TeamViewer rollout file into a record and turns that record into a map. The overload
 * without parameters settles the permission from the configuration and names the two candidate
 * files; the other works only on what it is handed. Failures do not throw here: they travel in
 * status, beside whichever fields were filled.
 */
#include "QtClient/commands/TvRolloutInfo.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SystemRoot.h"

#include <QFile>
#include <QMutexLocker>

namespace HX {

TvRolloutInfo TvRolloutInfo::getRolloutInfo()
{
    bool permitted;
    {
        // Both flags are read under one lock, so they belong to the same configuration; it is
        // released before any file is touched.
        QMutexLocker lock(&PrefManager::configLock());
        const PrefManager* prefs = HXSingleton<PrefManager>::instance();
        permitted = prefs->vncManaged && !prefs->vncPromptClient;
    }
    // Order matters: the Host folder's file wins when both can be opened.
    return getRolloutInfo(permitted,
                          {systemPath(QStringLiteral("/Library/Application Support/TeamViewer Host/rolloutfile.tv13")),
                           systemPath(QStringLiteral("/Library/Application Support/TeamViewer/rolloutfile.tv13"))});
}

TvRolloutInfo TvRolloutInfo::getRolloutInfo(bool permitted, const QStringList& paths)
{
    TvRolloutInfo info;
    if (!permitted) {
        info.status = QStringLiteral("error_no_permission");
        return info;
    }
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LOG_FATAL("[TV Rollout] Cannot open TV rollout file %1: %2", path, file.errorString());
            continue;
        }
        // "12,{ab},k" gives r12, ab and k. An empty file yields one part and a fourth
        // comma-separated field yields four, so both are refused.
        const QStringList parts = QString::fromUtf8(file.readAll()).split(QLatin1Char(','));
        if (parts.size() != 3) {
            LOG_FATAL("[TV Rollout] Invalid rollout file format");
            info.status = QStringLiteral("error_invalid_rollout_file");
            return info;
        }
        info.remotecontrol_id = QStringLiteral("r") + parts[0];
        const QString& request = parts[1];
        // Braces go only as a pair: "{ab" stays whole, and "{}" becomes empty, which
        // toVariantMap() leaves out.
        info.request_id = request.size() >= 2 && request.startsWith(QLatin1Char('{')) && request.endsWith(QLatin1Char('}'))
                              ? request.mid(1, request.size() - 2)
                              : request;
        info.rollout_key = parts[2];
        info.status = QStringLiteral("ok");
        return info;
    }
    info.status = QStringLiteral("error_no_rollout_file");
    return info;
}

QVariantMap TvRolloutInfo::toVariantMap() const
{
    QVariantMap map;
    if (!remotecontrol_id.isEmpty())
        map.insert(QStringLiteral("remotecontrol_id"), remotecontrol_id);
    if (!request_id.isEmpty())
        map.insert(QStringLiteral("request_id"), request_id);
    if (!rollout_key.isEmpty())
        map.insert(QStringLiteral("rollout_key"), rollout_key);
    map.insert(QStringLiteral("status"), status);
    return map;
}

} // namespace HX
