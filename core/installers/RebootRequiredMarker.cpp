#include "core/installers/RebootRequiredMarker.h"

#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/platform/KernelQueries.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

QString RebootRequiredMarker::fileName()
{
    return QStringLiteral("reboot_required.json");
}

std::optional<RebootRequiredMarker> RebootRequiredMarker::read(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("Reboot-required marker exists but could not be opened: %1", file.errorString());
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    if (content.isEmpty()) {
        LOG_FATAL("Reboot-required marker is empty; treating as absent");
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        const QString why = error.error != QJsonParseError::NoError ? error.errorString()
                                                                    : QStringLiteral("not a JSON object");
        LOG_FATAL("Reboot-required marker is not readable JSON (%1); treating as absent", why);
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("reboot_required")).toBool(false))
        return std::nullopt;
    RebootRequiredMarker marker;
    marker.installedVersion = object.value(QStringLiteral("installed_version")).toString();
    marker.installedRevision = object.value(QStringLiteral("installed_revision")).toString();
    marker.reason = object.value(QStringLiteral("reason")).toString();
    marker.statusReported = object.value(QStringLiteral("status_reported")).toBool(false);
    const double writtenAt = object.value(QStringLiteral("written_at")).toDouble(0);
    // Out-of-range numbers cannot be a time this system wrote.
    marker.writtenAt = std::isfinite(writtenAt) && std::fabs(writtenAt) < 9.0e15 ? int64_t(std::trunc(writtenAt)) : 0;
    if (marker.writtenAt <= 0) {
        LOG_FATAL("Reboot-required marker has no usable timestamp; treating as absent");
        return std::nullopt;
    }
    return marker;
}

bool RebootRequiredMarker::write(const QString& path, const RebootRequiredMarker& marker)
{
    const QJsonObject object{{QStringLiteral("reboot_required"), true},
                             {QStringLiteral("installed_version"), marker.installedVersion},
                             {QStringLiteral("installed_revision"), marker.installedRevision},
                             {QStringLiteral("reason"), marker.reason},
                             {QStringLiteral("written_at"), qint64(marker.writtenAt)},
                             {QStringLiteral("status_reported"), marker.statusReported}};
    QString error;
    if (!HX::SafeFile::write(path, QJsonDocument(object).toJson(QJsonDocument::Compact), 0644, &error)) {
        LOG_FATAL("Failed to commit reboot-required marker: %1", error);
        return false;
    }
    LOG_INFO("Reboot-required marker written: version=%1, reason=%2", marker.installedVersion, marker.reason);
    return true;
}

bool RebootRequiredMarker::remove(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return true;
    if (!file.remove()) {
        LOG_FATAL("Failed to remove reboot-required marker: %1", file.errorString());
        return false;
    }
    LOG_INFO("Reboot-required marker removed");
    return true;
}

int64_t RebootRequiredMarker::systemBootTimeEpochSeconds()
{
    const std::optional<qint64> boot = HX::kernelQueries().bootTime();
    return boot && *boot > 0 ? *boot : 0;
}

bool RebootRequiredMarker::rebootHasHappenedSince(int64_t t)
{
    const int64_t boot = systemBootTimeEpochSeconds();
    if (boot == 0) {
        LOG_FATAL("Could not determine system boot time; assuming the pending reboot has not happened yet");
        return false;
    }
    return t < boot;
}
