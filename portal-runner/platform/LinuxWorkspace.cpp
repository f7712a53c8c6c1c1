// The running applications of a Linux session: the processes of this user on this display
// whose program (or the desktop file that launched them, as GIO records it in their
// environment) belongs to an installed desktop entry, plus the runner itself. Launches and terminations are found by
// looking again once a second, only while someone listens for them. A look reads in full only
// the processes it has not seen before; of the others little (see below), so the look costs
// about one stat and one link read per process of the user.
#include "portal-runner/platform/DesktopEntries.h"
#include "portal-runner/platform/LinuxWorkspace.h"

#include "core/foundation/ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMetaMethod>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kiosk {

// What a look at /proc reads of one process.
struct ProcessInfo {
    qint32 pid = 0;
    quint64 startTime = 0;
    bool zombie = false;
    QString executable;
    QStringList arguments;
    QString launchedDesktopFile;
    QByteArray display;
};

namespace {

QByteArray readProcFile(const QString& path, qint64 limit = 1 << 16)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    return file.read(limit);
}

// The stat line: whether the process has ended, and when it started.
std::optional<ProcessInfo> readProcessStat(const QString& dir, qint32 pid)
{
    ProcessInfo process;
    process.pid = pid;
    // "pid (comm) state ppid …": the name may hold spaces and brackets, so read after the last ')'.
    const QByteArray stat = readProcFile(dir + QStringLiteral("/stat"), 4096);
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() > 19) {
        process.zombie = fields.at(0) == "Z" || fields.at(0) == "X";
        process.startTime = fields.at(19).toULongLong();
    }
    return process;
}

// The environment words that place a process: its display and the desktop file that launched it.
void readProcessPlace(const QString& dir, ProcessInfo& process)
{
    for (const QByteArray& variable : readProcFile(dir + QStringLiteral("/environ")).split('\0')) {
        if (variable.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            process.launchedDesktopFile = QString::fromLocal8Bit(variable.mid(int(qstrlen("GIO_LAUNCHED_DESKTOP_FILE="))));
        else if (variable.startsWith("DISPLAY="))
            process.display = variable.mid(int(qstrlen("DISPLAY=")));
    }
}

// The program and its arguments; false for a kernel thread or a process that is gone.
bool readProcessProgram(const QString& dir, ProcessInfo& process)
{
    process.executable = QFileInfo(dir + QStringLiteral("/exe")).canonicalFilePath();
    if (process.executable.isEmpty() && !process.zombie)
        return false;
    for (const QByteArray& word : readProcFile(dir + QStringLiteral("/cmdline")).split('\0'))
        process.arguments.append(QString::fromLocal8Bit(word));
    return true;
}

QString runnerExecutable()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

LinuxWorkspace::LinuxWorkspace(QString ownBundleIdentifier, QString ownName, QObject* parent)
    : Workspace(parent), m_ownBundleIdentifier(std::move(ownBundleIdentifier)), m_ownName(std::move(ownName)),
      m_ownExecutable(runnerExecutable())
{
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &LinuxWorkspace::poll);
}

QList<RunningApplication> LinuxWorkspace::runningApplications()
{
    const uid_t uid = ::getuid();
    // The applications of this session are those on this display: the same user logged in on
    // another display (or in another virtual server) runs applications of its own.
    const QByteArray display = qgetenv("DISPLAY");
    // Read when a process not seen before must be told apart.
    std::optional<DesktopEntries> entries;
    QHash<qint32, SeenProcess> seen;
    QList<std::pair<quint64, RunningApplication>> found;
    // Read with the plain calls: the look runs every second over every process of the computer.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir("/proc"), &::closedir);
    while (const dirent* entry = listing ? ::readdir(listing.get()) : nullptr) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number <= 0 || number > std::numeric_limits<qint32>::max())
            continue;
        const qint32 pid = qint32(number);
        char path[32];
        std::snprintf(path, sizeof path, "/proc/%d", pid);
        struct stat info {};
        if (::stat(path, &info) != 0 || info.st_uid != uid)
            continue;
        const QString dir = QString::fromLatin1(path);
        // A process seen before keeps its folder (a new process with a reused number gets a new
        // one): of an application only its end is read again, of another process only its program
        // (a launcher may exec the application, and a process between its fork and its exec
        // still shows its parent's first environment, which may name no display or another).
        if (const auto known = m_seen.constFind(pid); known != m_seen.cend() && known->inode == info.st_ino) {
            SeenProcess record = *known;
            const QString program = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
            if (!record.application && program == record.program) {
                seen.insert(pid, record);
                continue;
            }
            if (record.application) {
                const auto process = readProcessStat(dir, pid);
                if (!process)
                    continue;
                if (process->zombie || (process->startTime == record.startTime && program == record.program)) {
                    seen.insert(pid, record);
                    RunningApplication application = *record.application;
                    application.terminated = process->zombie;
                    found.append({record.startTime, application});
                    continue;
                }
            }
        }
        // Where it runs first: most processes (services, other sessions, kernel threads) are
        // on no display of ours, and nothing more of them is read.
        ProcessInfo place;
        readProcessPlace(dir, place);
        if (!display.isEmpty() && place.display != display) {
            seen.insert(pid, SeenProcess{info.st_ino, 0, QFile::symLinkTarget(dir + QStringLiteral("/exe")), false,
                                         std::nullopt});
            continue;
        }
        auto process = readProcessStat(dir, pid);
        if (!process)
            continue;
        process->display = place.display;
        process->launchedDesktopFile = place.launchedDesktopFile;
        if (!readProcessProgram(dir, *process))
            continue;
        SeenProcess record{info.st_ino, process->startTime, QFile::symLinkTarget(dir + QStringLiteral("/exe")), true,
                           std::nullopt};
        if (!entries)
            entries = DesktopEntries::load();
        record.application = classify(*process, *entries);
        seen.insert(pid, record);
        if (record.application) {
            RunningApplication application = *record.application;
            application.terminated = process->zombie;
            found.append({process->startTime, application});
        }
    }
    m_seen = std::move(seen);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.pid < b.second.pid;
    });
    QList<RunningApplication> list;
    for (const auto& [start, application] : found)
        list.append(application);
    return list;
}

std::optional<RunningApplication> LinuxWorkspace::classify(const ProcessInfo& process, const DesktopEntries& entries) const
{
    RunningApplication application;
    application.pid = process.pid;
    const DesktopEntry* entry = nullptr;
    if (!process.launchedDesktopFile.isEmpty())
        entry = entries.byPath(process.launchedDesktopFile);
    if (!entry && !process.executable.isEmpty())
        entry = entries.byProcess(process.executable, process.arguments.mid(1));
    if (!m_ownExecutable.isEmpty() && process.executable == m_ownExecutable) {
        application.bundleIdentifier = m_ownBundleIdentifier;
        application.localizedName = m_ownName;
        const DesktopEntry* own = entries.byId(m_ownBundleIdentifier);
        application.bundlePath = own ? own->path : m_ownExecutable;
    } else if (entry) {
        application.bundleIdentifier = entry->id;
        application.localizedName = entry->name;
        application.bundlePath = entry->path;
        application.activationPolicy = entry->noDisplay ? ActivationPolicy::Accessory : ActivationPolicy::Regular;
    } else {
        return std::nullopt; // a process, not an application
    }
    return application;
}

QString LinuxWorkspace::applicationPathForBundleIdentifier(const QString& bundleIdentifier)
{
    const DesktopEntries entries = DesktopEntries::load();
    if (const DesktopEntry* entry = entries.byId(bundleIdentifier))
        return entry->path;
    if (bundleIdentifier == m_ownBundleIdentifier)
        return m_ownExecutable;
    return QString();
}

QImage LinuxWorkspace::iconForFile(const QString& path)
{
    QString icon;
    if (path.endsWith(QLatin1String(".desktop"))) {
        if (const auto entry = readDesktopEntry(path, QFileInfo(path).completeBaseName(), QString()))
            icon = entry->icon;
    }
    if (icon.isEmpty())
        return QImage();
    if (QDir::isAbsolutePath(icon))
        return QImage(icon);
    const QIcon themed = QIcon::fromTheme(icon);
    if (!themed.isNull())
        return themed.pixmap(64, 64).toImage();
    for (const char* extension : {".png", ".svg", ".xpm"}) {
        const QString candidate = QStringLiteral("/usr/share/pixmaps/") + icon + QLatin1String(extension);
        if (QFileInfo::exists(candidate))
            return QImage(candidate);
    }
    return QImage();
}

bool LinuxWorkspace::terminate(const RunningApplication& application)
{
    if (application.pid <= 0)
        return false;
    return ::kill(application.pid, SIGTERM) == 0;
}

bool LinuxWorkspace::openApplication(const QString& path, bool activate)
{
    // X11 has no way to start a program in the back: the window manager decides.
    Q_UNUSED(activate);
    const auto entry = readDesktopEntry(path, QFileInfo(path).completeBaseName(), QString());
    QStringList command = entry ? entry->exec : QStringList{path};
    if (command.isEmpty())
        return false;
    QString program = command.takeFirst();
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return false;
    HX::ProcessRequest request = HX::ProcessRequest::command(program, command);
    request.detached = true;
    if (entry)
        request.environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), path);
    return HX::runProcess(request).outcome == HX::ProcessResult::Outcome::Started;
}

// Qt calls these with the object's connection lock held: nothing here may ask the object about
// its connections, so the receivers of the two signals are counted instead.
void LinuxWorkspace::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&Workspace::applicationLaunched)
        || signal == QMetaMethod::fromSignal(&Workspace::applicationTerminated)) {
        ++m_receivers;
        updatePolling();
    }
}

void LinuxWorkspace::disconnectNotify(const QMetaMethod& signal)
{
    // An invalid method stands for a disconnection of every signal at once.
    if (!signal.isValid()) {
        m_receivers = 0;
        updatePolling();
    } else if (signal == QMetaMethod::fromSignal(&Workspace::applicationLaunched)
               || signal == QMetaMethod::fromSignal(&Workspace::applicationTerminated)) {
        m_receivers = std::max(0, m_receivers - 1);
        updatePolling();
    }
}

void LinuxWorkspace::updatePolling()
{
    const bool wanted = m_receivers > 0;
    if (wanted && !m_poll.isActive()) {
        m_known.clear();
        for (const RunningApplication& application : runningApplications()) {
            if (!application.terminated)
                m_known.insert(application.pid, application);
        }
        m_poll.start();
    } else if (!wanted && m_poll.isActive()) {
        m_poll.stop();
        m_known.clear();
    }
}

void LinuxWorkspace::poll()
{
    QHash<qint32, RunningApplication> now;
    for (const RunningApplication& application : runningApplications()) {
        if (!application.terminated)
            now.insert(application.pid, application);
    }
    QList<RunningApplication> ended;
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) {
        const auto current = now.constFind(it.key());
        if (current == now.cend() || current->bundleIdentifier != it->bundleIdentifier)
            ended.append(it.value());
    }
    QList<RunningApplication> started;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto known = m_known.constFind(it.key());
        if (known == m_known.cend() || known->bundleIdentifier != it->bundleIdentifier)
            started.append(it.value());
    }
    m_known = now;
    auto byPid = [](const RunningApplication& a, const RunningApplication& b) { return a.pid < b.pid; };
    std::sort(ended.begin(), ended.end(), byPid);
    std::sort(started.begin(), started.end(), byPid);
    for (RunningApplication application : ended) {
        application.terminated = true;
        Q_EMIT applicationTerminated(application);
    }
    for (const RunningApplication& application : started)
        Q_EMIT applicationLaunched(application);
}

} // namespace Kiosk
