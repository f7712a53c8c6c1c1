// The running applications of a Linux session: the processes of this user on this display
// whose program (or the desktop file that launched them, as GIO records it in their
// environment) belongs to an installed desktop entry, plus the runner itself. Launches and terminations are found by
// looking again once a second, only while someone listens for them.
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

#include <signal.h>
#include <unistd.h>

namespace Kiosk {
namespace {

QByteArray readProcFile(const QString& path, qint64 limit = 1 << 16)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    return file.read(limit);
}

struct ProcessInfo {
    qint32 pid = 0;
    quint64 startTime = 0;
    bool zombie = false;
    QString executable;
    QStringList arguments;
    QString launchedDesktopFile;
    QByteArray display;
};

std::optional<ProcessInfo> readProcess(const QString& proc, qint32 pid, uid_t uid)
{
    const QString dir = proc + QLatin1Char('/') + QString::number(pid);
    const QFileInfo info(dir);
    if (!info.exists() || info.ownerId() != uid)
        return std::nullopt;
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
    process.executable = QFileInfo(dir + QStringLiteral("/exe")).canonicalFilePath();
    if (process.executable.isEmpty() && !process.zombie)
        return std::nullopt; // a kernel thread, or gone
    for (const QByteArray& word : readProcFile(dir + QStringLiteral("/cmdline")).split('\0'))
        process.arguments.append(QString::fromLocal8Bit(word));
    for (const QByteArray& variable : readProcFile(dir + QStringLiteral("/environ")).split('\0')) {
        if (variable.startsWith("GIO_LAUNCHED_DESKTOP_FILE="))
            process.launchedDesktopFile = QString::fromLocal8Bit(variable.mid(int(qstrlen("GIO_LAUNCHED_DESKTOP_FILE="))));
        else if (variable.startsWith("DISPLAY="))
            process.display = variable.mid(int(qstrlen("DISPLAY=")));
    }
    return process;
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
    const DesktopEntries entries = DesktopEntries::load();
    const QString proc = QStringLiteral("/proc");
    const uid_t uid = ::getuid();
    // The applications of this session are those on this display: the same user logged in on
    // another display (or in another virtual server) runs applications of its own.
    const QByteArray display = qgetenv("DISPLAY");
    QList<std::pair<quint64, RunningApplication>> found;
    const auto names = QDir(proc).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint32 pid = name.toInt(&ok);
        if (!ok)
            continue;
        const auto process = readProcess(proc, pid, uid);
        if (!process || (!display.isEmpty() && process->display != display))
            continue;
        RunningApplication application;
        application.pid = pid;
        application.terminated = process->zombie;
        const DesktopEntry* entry = nullptr;
        if (!process->launchedDesktopFile.isEmpty())
            entry = entries.byPath(process->launchedDesktopFile);
        if (!entry && !process->executable.isEmpty())
            entry = entries.byProcess(process->executable, process->arguments.mid(1));
        if (!m_ownExecutable.isEmpty() && process->executable == m_ownExecutable) {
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
            continue; // a process, not an application
        }
        found.append({process->startTime, application});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.pid < b.second.pid;
    });
    QList<RunningApplication> list;
    for (const auto& [start, application] : found)
        list.append(application);
    return list;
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
