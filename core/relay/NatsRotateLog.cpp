/*
 * Deletes surplus log files on two chained timers. start() arms a one-shot timer for midnight;
 * when it fires, scheduleNextRun starts the repeating daily timer and does the first clean-up. The
 * later ones come from runTask.
 */
#include "core/relay/NatsRotateLog.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

NatsRotateLog::NatsRotateLog()
{
    connect(&startTimer_, &QTimer::timeout, this, &NatsRotateLog::scheduleNextRun);
    connect(&dailyTimer_, &QTimer::timeout, this, &NatsRotateLog::runTask);
}

NatsRotateLog* NatsRotateLog::instance()
{
    return HX::HXSingleton<NatsRotateLog>::instance();
}

void NatsRotateLog::start()
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(currentTimeMs()).toLocalTime();
    // startOfDay gives the first valid moment of the date, even where a clock change skips
    // midnight. At 23:59:30 the wait is 30000 ms.
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    startTimer_.setSingleShot(true);
    startTimer_.start(static_cast<int>(std::max<qint64>(0, now.msecsTo(midnight))));
}

void NatsRotateLog::scheduleNextRun()
{
    dailyTimer_.start(86400000);
    cleanOldLogFiles();
}

void NatsRotateLog::runTask()
{
    cleanOldLogFiles();
}

void NatsRotateLog::cleanOldLogFiles()
{
    QDir folder(logFolder_);
    QFileInfoList files = folder.entryInfoList({QStringLiteral("nats-server.log.*"), QStringLiteral("nats-dravik.log.*")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    // A file system that keeps no birth time is sorted by modification time instead.
    const auto created = [](const QFileInfo& file) {
        const QDateTime birth = file.birthTime();
        return birth.isValid() ? birth : file.lastModified();
    };
    // Newest first; files with equal times keep the order of the listing, which is by modification
    // time.
    std::stable_sort(files.begin(), files.end(),
                     [&](const QFileInfo& a, const QFileInfo& b) { return created(a) > created(b); });
    LOG_DEBUG("Rotating old nats logs.");
    // With twelve files, indexes 9 to 11 go; with nine or fewer the loop does not run.
    for (qsizetype i = kKept; i < files.size(); ++i)
        QFile::remove(files.at(i).absoluteFilePath());
}
