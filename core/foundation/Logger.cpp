// The process-wide logger: one line per message to a size-rotated file, optionally echoed to
// standard output. The threshold and flags are plain process-wide values written by the main
// thread; the file write, flush and rotation are serialised by the log file's recursive mutex.
#include "core/foundation/Logger.h"

#include "core/platform/OSVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslSocket>
#include <QThread>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace hx_log_detail {
std::atomic<int> effectiveThreshold{DEBUG};
} // namespace hx_log_detail

namespace {

// Atomics with relaxed order: readers may see a change one line late, but never a torn value.
std::atomic<int> s_threshold{DEBUG};
std::atomic<bool> s_thresholdHeld{false};
std::atomic<bool> s_stopped{false};
std::atomic<bool> s_console{false};
std::atomic<long long> s_maxFileSize{52428800};
std::atomic<int> s_maxNumFiles{10};

// Reachable from static initialisers and destructors of any file: built on first use and never
// destroyed.
std::string& loggerName()
{
    static std::string* name = new std::string;
    return *name;
}

// Plain arrays: usable even by a line written during another file's static initialisation.
constexpr char kHeader[] = "============= HEADER =============\n";
constexpr char kFooter[] = "============= FOOTER =============\n\n";

const char* levelWord(int level)
{
    switch (level) {
    case FATAL:
        return "FATAL";
    case WARN:
        return "WARN";
    case INFO:
        return "INFO";
    case DEBUG:
        return "DEBUG";
    case TRACE:
        return "TRACE";
    default:
        return "";
    }
}

class LogFile;
// Set while the file object exists: a reset must not be what creates it, since its place among
// the static destructors decides what is still logged at exit.
std::atomic<LogFile*> s_logFile{nullptr};

class LogFile : public QFile {
public:
    LogFile() { s_logFile.store(this); }
    ~LogFile() override
    {
        s_logFile.store(nullptr);
        // Process exit: the footer goes through the normal path, then nothing is written anywhere.
        m_mutex.lock();
        write(QByteArray::fromRawData(kFooter, sizeof(kFooter) - 1));
        s_stopped.store(true, std::memory_order_relaxed);
        hx_log_detail::effectiveThreshold.store(INT_MIN, std::memory_order_relaxed);
        m_mutex.unlock();
        close();
    }

    // Writes, flushes and checks for rotation; drops the bytes when the file is not open.
    void write(const QByteArray& bytes)
    {
        if (s_stopped.load(std::memory_order_relaxed))
            return;
        std::lock_guard lock(m_mutex);
        if (!isOpen())
            return;
        QFile::write(bytes);
        flush();
        rotateIfNeeded();
    }

    void closeLog()
    {
        std::lock_guard lock(m_mutex);
        if (isOpen())
            close();
        m_path.clear();
    }

    void openLog(const QString& path)
    {
        std::lock_guard lock(m_mutex);
        if (isOpen())
            close();
        m_path = path;
        setFileName(path);
        // An explicit mode: the daemon runs with a file-creation mask of 0, and a log file made
        // by a rotation must not become writable by others.
        const QFileDevice::Permissions mode =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (!open(QIODevice::WriteOnly | QIODevice::Append, mode)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!open(QIODevice::WriteOnly | QIODevice::Append, mode))
                std::fprintf(stderr, "Could not open log file %s\n", path.toLocal8Bit().constData());
        }
        // A rotation here has already reopened the file and written its header.
        if (!rotateIfNeeded())
            write(QByteArray::fromRawData(kHeader, sizeof(kHeader) - 1));
    }

private:
    QString rotatedName(int n) const { return QStringLiteral("%1.%2").arg(m_path).arg(n); }

    // True when the file was moved aside and a new one opened.
    bool rotateIfNeeded()
    {
        // Reopening after a rotation checks again; m_rotating keeps a file that could not be
        // moved aside from being rotated again within the same call.
        if (m_rotating || !isOpen() || size() <= s_maxFileSize.load(std::memory_order_relaxed))
            return false;
        m_rotating = true;
        const int maxFiles = s_maxNumFiles.load(std::memory_order_relaxed);
        for (int n = maxFiles; n >= 1; --n) {
            const QString name = rotatedName(n);
            if (!QFile::exists(name))
                continue;
            if (n == maxFiles)
                QFile::remove(name);
            else
                QFile::rename(name, rotatedName(n + 1));
        }
        // When the current file cannot be moved aside, writing goes on in it; the next line
        // tries again.
        const bool moved = QFile::rename(m_path, rotatedName(1));
        if (moved)
            openLog(m_path);
        m_rotating = false;
        return moved;
    }

    // A pthread mutex, which thread sanitizers understand (Qt's own build is not instrumented).
    std::recursive_mutex m_mutex;
    QString m_path;
    bool m_rotating = false;
};

// "yyyy-MM-dd h:mm:ss.zzz" in local time. The C library's local time: QDateTime's costs several
// microseconds a line.
QString localTimestamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %d:%02d:%02d.%03d", parts.tm_year + 1900,
                                     parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                                     static_cast<int>(now.tv_nsec / 1000000));
    return QString::fromLatin1(text, length);
}

LogFile& logFile()
{
    static LogFile file;
    return file;
}

} // namespace

void dlog_impl(LogLevel level, const QString& text)
{
    if (!dlog_level_enabled(level))
        return;
    const QString line = QStringLiteral("%1|%2|%3|%4|%5\n")
                             .arg(localTimestamp(),
                                  QThread::currentThread()->objectName(), QLatin1String(levelWord(level)),
                                  QString::fromStdString(loggerName()), text);
    const QByteArray bytes = line.toUtf8();
    if (s_console.load(std::memory_order_relaxed))
        std::fputs(bytes.constData(), stdout);
    logFile().write(bytes);
}

void dlog_init(const QString& logFilePath, int threshold, bool console, std::string name)
{
    loggerName() = std::move(name);
    s_console.store(console, std::memory_order_relaxed);
    dlog_set_threshold(threshold);
    if (!logFilePath.isEmpty())
        logFile().openLog(logFilePath);
}

void dlog_reset_for_tests()
{
    if (LogFile* file = s_logFile.load())
        file->closeLog();
    loggerName().clear();
    s_console.store(false, std::memory_order_relaxed);
    s_maxFileSize.store(52428800, std::memory_order_relaxed);
    s_maxNumFiles.store(10, std::memory_order_relaxed);
    s_thresholdHeld.store(false, std::memory_order_relaxed);
    dlog_set_threshold(DEBUG);
}

void dlog_hold_threshold_for_tests(int level)
{
    s_thresholdHeld.store(false, std::memory_order_relaxed);
    dlog_set_threshold(level);
    s_thresholdHeld.store(true, std::memory_order_relaxed);
}

void dlog_release_threshold_for_tests()
{
    s_thresholdHeld.store(false, std::memory_order_relaxed);
}

int dlog_set_threshold(int level)
{
    if (s_thresholdHeld.load(std::memory_order_relaxed))
        return s_threshold.load(std::memory_order_relaxed);
    const int snapped = level < FATAL ? 0
                      : level < WARN  ? FATAL
                      : level < INFO  ? WARN
                      : level < DEBUG ? INFO
                      : level < TRACE ? DEBUG
                                      : TRACE;
    s_threshold.store(snapped, std::memory_order_relaxed);
    if (!s_stopped.load(std::memory_order_relaxed))
        hx_log_detail::effectiveThreshold.store(snapped, std::memory_order_relaxed);
    return snapped;
}

int dlog_get_threshold()
{
    return s_threshold.load(std::memory_order_relaxed);
}

void setMaxLogFileSize(long long bytes)
{
    s_maxFileSize.store(bytes, std::memory_order_relaxed);
}

long long maxLogFileSize()
{
    return s_maxFileSize.load(std::memory_order_relaxed);
}

void setMaxNumLogFiles(int count)
{
    s_maxNumFiles.store(count, std::memory_order_relaxed);
}

int maxNumLogFiles()
{
    return s_maxNumFiles.load(std::memory_order_relaxed);
}

namespace {
constexpr const char* processorFamily()
{
#if defined(__x86_64__) || defined(_M_X64)
    return "intel";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm";
#else
    return "unknown";
#endif
}
} // namespace

void dlog_write_sys_infos()
{
    if (!dlog_level_enabled(INFO))
        return;
    const OSVersion os = OSVersion::systemVersion();
    const QString running = os.runningSystemText();
    if (!running.isEmpty())
        LOG_INFO("Running on %1 (%2)", running, processorFamily());
    else
        LOG_INFO("Running on %1 %2.%3.%4 (%5)", os.productName, os.major, os.minor, os.patch, processorFamily());
    LOG_INFO("SSL Version: %1", QSslSocket::sslLibraryVersionString());
}

void qtMsgHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("qt.network.ssl: Error receiving trust for a CA certificate")))
        return;

    QString text = message;
    if (type == QtWarningMsg && context.category
        && QLatin1String(context.category).contains(QLatin1String("psql"), Qt::CaseInsensitive)
        && message.contains(QLatin1String("This version of PostgreSQL is not supported and may not work."))) {
        text = QStringLiteral(
            "Qt QPSQL warning while connecting to PostgreSQL. This may indicate pgbouncer accepted the "
            "connection while the actual PostgreSQL db connection is unavailable.");
    }

    LogLevel level = TRACE;
    switch (type) {
    case QtDebugMsg:
        level = DEBUG;
        break;
    case QtWarningMsg:
        level = WARN;
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = FATAL;
        break;
    case QtInfoMsg:
        level = INFO;
        break;
    }
    if (dlog_level_enabled(level))
        dlog_impl(level, qstr("Qt: %1", text));
    if (type == QtFatalMsg)
        std::abort();
}
