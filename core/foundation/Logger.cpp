// Stand-in until the rotating file logger lands: console only, same line format.
#include "core/foundation/Logger.h"

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<int> s_threshold{99};
bool s_console = false;
std::string s_name;
long long s_maxSize = 52428800;
int s_maxFiles = 10;
} // namespace

bool dlog_level_enabled(int level) { return s_threshold.load(std::memory_order_relaxed) >= level; }

void dlog_impl(LogLevel level, const QString& text)
{
    if (!dlog_level_enabled(level) || !s_console)
        return;
    const char* word = level == FATAL ? "FATAL" : level == WARN ? "WARN" : level == INFO ? "INFO"
                     : level == DEBUG ? "DEBUG" : level == TRACE ? "TRACE" : "";
    const QString line = QStringLiteral("%1|%2|%3|%4|%5\n")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd h:mm:ss.zzz")),
             QThread::currentThread()->objectName(), QLatin1String(word),
             QString::fromStdString(s_name), text);
    std::fputs(line.toUtf8().constData(), stdout);
}

void dlog_init(const QString&, int threshold, bool console, std::string loggerName)
{
    s_name = std::move(loggerName);
    s_console = console;
    dlog_set_threshold(threshold);
}

int dlog_set_threshold(int level)
{
    int snapped = level < 5 ? 0 : level < 7 ? 5 : level < 10 ? 7 : level < 99 ? 10 : level < 101 ? 99 : 101;
    s_threshold = snapped;
    return snapped;
}

int dlog_get_threshold() { return s_threshold; }
void setMaxLogFileSize(long long bytes) { s_maxSize = bytes; }
long long maxLogFileSize() { return s_maxSize; }
void setMaxNumLogFiles(int count) { s_maxFiles = count; }
int maxNumLogFiles() { return s_maxFiles; }
void dlog_write_sys_infos() {}
void qtMsgHandler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    LOG_WARN("Qt: %1", message);
}
