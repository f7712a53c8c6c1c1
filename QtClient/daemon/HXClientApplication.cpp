#include "QtClient/daemon/HXClientApplication.h"

#include "QtClient/daemon/DaemonServices.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/inventory/InventoryManager.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/settings/StartLines.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/startup/Startup.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Translations.h"
#include "core/foundation/Utilities.h"
#include "core/foundation/Validators.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/platform/ProcessHelpers.h"
#include "core/services/monitoring/Controller.h"
#include "core/transport/SSLCertificateTrustStore.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe between the signal handler and the main thread.
int s_signalPipe[2] = {-1, -1};

// Sleeps on the main thread in slices, ending early on shutdown.
void sleepUnlessShutdown(qint64 ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!isShutdownRequested() && timer.elapsed() < ms)
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(200, ms - timer.elapsed())));
}

std::atomic<int> s_installerFirstWaitMs{15000};
std::atomic<int> s_installerRepeatWaitMs{5000};

} // namespace

void setInstallerWaitDelaysForTests(int firstMs, int repeatMs)
{
    if (!isUnitTesting())
        return;
    s_installerFirstWaitMs = firstMs;
    s_installerRepeatWaitMs = repeatMs;
}

void waitForInstaller()
{
    if (!HX::LoggedOnUsers::activeUser().isEmpty())
        return;
    HX::ProcessRequest request;
    request.program = QStringLiteral("/usr/bin/getconf");
    request.arguments = {QStringLiteral("DARWIN_USER_CACHE_DIR")};
    request.timeoutMs = 30000;
    const HX::ProcessResult result = HX::runProcess(request);
    const QString folder = QString::fromLocal8Bit(result.standardOutput).trimmed();
    // Without a cache folder there is nothing an installer could have left.
    if (!folder.startsWith(QLatin1Char('/')))
        return;
    const QString marker = HX::systemPath(folder + QStringLiteral("DeferredInstallFixup.file_list"));
    if (!QFileInfo::exists(marker))
        return;
    LOG_INFO("Installer pending. Computer is not ready. Waiting 15 seconds.");
    sleepUnlessShutdown(s_installerFirstWaitMs);
    while (!isShutdownRequested()
           && (!getPidsForProcessName(QStringLiteral("Installer"), 0xFFFFFFFF).isEmpty()
               || !getPidsForProcessName(QStringLiteral("Setup Assistant"), 0xFFFFFFFF).isEmpty())) {
        LOG_INFO("Installer running. Computer is not ready. Waiting 5 seconds.");
        sleepUnlessShutdown(s_installerRepeatWaitMs);
    }
}

namespace {

void startMonitoringWhenAsked()
{
    static const bool enabled = qEnvironmentVariableIsSet("ENABLE_MONITORING");
    if (!enabled)
        return;
    LOG_INFO("Monitoring is initialized successfully.");
    const QString address = qEnvironmentVariableIsSet("PUSHGATEWAY_HOST") ? qEnvironmentVariable("PUSHGATEWAY_HOST")
                                                                          : QStringLiteral("127.0.0.1:21091");
    int interval = 15000;
    if (qEnvironmentVariableIsSet("PUSHGATEWAY_PUSHING_INTERVAL")) {
        bool ok = false;
        interval = qEnvironmentVariable("PUSHGATEWAY_PUSHING_INTERVAL").toInt(&ok, 10);
        if (!ok)
            interval = 0;
    }
    Monitoring::Controller::initPushGateway(address.toStdString(), "hxcld", interval, "halvex_client");
}

// Runs on the main thread when the handler has written to the pipe.
constexpr int kPoolDrainMs = 10000;

void onSignalPipe()
{
    int signal = 0;
    while (::read(s_signalPipe[0], &signal, sizeof signal) == static_cast<ssize_t>(sizeof signal)) {
        // A stop that was asked for is no failure: INFO, so a healthy run logs no FATAL line.
        LOG_INFO("Received signal (%1): triggering process termination.", signal);
        // Not a posted quit event: the pipe is often read inside a nested loop (a connect, a
        // retry's event processing), and every event loop that starts afterwards drops posted
        // quit events. exit() ends every running loop at once, the main one included.
        if (QCoreApplication::instance())
            QCoreApplication::exit(0);
    }
}

// Ends the event loop once the shutdown flag is up, whichever way the loop missed the quit:
// a signal that came before the loop ran, or work that runs loops of its own after exit().
// The pipe is read first, so a signal is logged even when this timer comes before its notifier.
constexpr int kShutdownWatchMs = 250;

void watchForShutdown(QCoreApplication& app)
{
    auto* watch = new QTimer(&app);
    QObject::connect(watch, &QTimer::timeout, &app, [] {
        if (!isShutdownRequested())
            return;
        onSignalPipe();
        QCoreApplication::exit(0);
    });
    watch->start(kShutdownWatchMs);
}

} // namespace

HXClientApplication::HXClientApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv)
{
    Translations::loadTranslations(this, {QStringLiteral("client")}, {}, false);
}

HXClientApplication::~HXClientApplication() = default;

bool HXClientApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QCoreApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        LOG_FATAL("Caught exception: %1", e.what());
        return false;
    }
}

void handle_term(int signal)
{
    // Even before the application exists: the start then ends once it is safe to.
    setShutdownRequested();
    if (s_signalPipe[1] >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &signal, sizeof signal);
        errno = saved;
    }
}

SSLCertificateTrustStore* initTrustStoreAndSecurity(ClientSecurity& security)
{
    auto* store = new SSLCertificateTrustStore(QCoreApplication::instance(), HX::PathTool::trustStoreLocation());
    QObject::connect(store, &SSLCertificateTrustStore::updated, &security, &Security::updateCaCertificates);
    // The store loaded its folder before the connection existed.
    store->update();
    Q_EMIT security.signalCheckCertificate();
    return store;
}

SSLCertificateTrustStore* initTrustStoreAndSecurity()
{
    return initTrustStoreAndSecurity(*HX::HXSingleton<ClientSecurity>::instance());
}

void move_app_setting(const QString& key, const QString& source, const QString& target)
{
    std::unique_ptr<QSettings> from = HX::Utilities::localSettings(QSettings::SystemScope, QStringLiteral("Halvex"), source);
    if (!from->contains(key))
        return;
    QSettings to(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Halvex"), target);
    to.setValue(key, from->value(key));
    from->remove(key);
}

namespace {

// Reads the configuration and starts the logger. Returns the exit code when the daemon must
// not go on; the level the log was opened with goes to `level`.
std::optional<int> readConfiguration(HX::PrefManager& prefs, const DaemonOptions& options, int& level)
{
    if (!prefs.setConfigPath(options.configPath, false)) {
        // Said where the one who started it sees it, and kept in the log as well.
        const QString why = prefs.readError.isEmpty()
            ? QStringLiteral("cannot read the configuration file %1").arg(options.configPath)
            : prefs.readError;
        std::fprintf(stderr, "hxcld: %s\n", why.toLocal8Bit().constData());
        if (!options.verify) {
            dlog_init(prefs.logFilePath, prefs.debugLevel, options.console, "CLIENT");
            HX::StartLines::replay();
            LOG_FATAL("Failed to start the client: %1", why);
        }
        return 2;
    }
    QString logPath;
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        logPath = options.verify ? QString() : prefs.logFilePath;
        level = prefs.debugLevel;
    }
    dlog_init(logPath, level, options.console || options.verify, "CLIENT");
    // The first read came before the logger.
    HX::StartLines::replay();
    for (const QString& line : std::as_const(prefs.replacedKeys))
        LOG_WARN("%1", line);
    if (const QString failure = HX::ConfigFileWriter::lastFailure(); !failure.isEmpty())
        LOG_FATAL("%1", failure);
    // Without a file the settings live in the system store and no file is written: say once
    // where they are and which file to write.
    if (!QFileInfo::exists(prefs.configPath) && !QFileInfo::exists(HX::PrefManager::legacyConfigPath())
        && !QFileInfo::exists(HX::PrefManager::iniConfigPath())) {
        LOG_WARN("[Configuration] No configuration file %1: the settings are kept in %2. Write %1 (a property list "
                 "with at least server, primaryPort and hxUser, as in the commented sample "
                 "/usr/share/doc/hxcld/examples/hxcld.plist.sample that the hxcld package installs, or "
                 "/usr/local/etc/hxcld.plist.sample after cmake --install) and restart the daemon.",
                 prefs.configPath, HX::HxSettings::systemStorePath(QStringLiteral("Halvex"), QStringLiteral("Tobrel")));
    }
    if (options.verify) {
        prefs.verifyRequested = true;
        prefs.verifyOnlyRun = true;
    }
    return std::nullopt;
}

// What a configuration write cut off by a kill left: no write of the file runs while the pid
// file is held and the services have not started.
void removeLeftConfigurationCopies(HX::PrefManager& prefs)
{
    QString path;
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        path = prefs.configPath;
    }
    if (!path.isEmpty())
        HX::ConfigFileWriter::removeLeftCopies(path);
}

// False when another daemon holds the pid file.
bool lockPidFile(const QString& pidFilePath)
{
    HX::FileSystem::makeFolderPath(QFileInfo(pidFilePath).absolutePath(), 0755);
    if (check_pidfile(pidFilePath) == 0)
        return true;
    LOG_FATAL("failed to start the client or lock the pid file, aborting...");
    // The log is the running daemon's too: the one who started this one hears it here.
    QFile holder(pidFilePath);
    const QByteArray pid = holder.open(QIODevice::ReadOnly) ? holder.readLine(32).trimmed() : QByteArray();
    std::fprintf(stderr, "hxcld: failed to lock PID file %s: another hxcld is running%s%s\n",
                 QFile::encodeName(pidFilePath).constData(), pid.isEmpty() ? "" : " as process ", pid.constData());
    return false;
}

// First thing of the start: a stop that comes while the configuration is read or the pid file
// is taken is honoured once that is done, rather than killing the daemon midway.
void installSignalHandlers(HXClientApplication& app)
{
    if (::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { onSignalPipe(); });
    }
    hx_sigaction(SIGINT, handle_term);
    hx_sigaction(SIGTERM, handle_term);
}

// A stop that came during the start, once the pid file is held and nothing is half done.
bool stoppedDuringStart()
{
    if (!isShutdownRequested())
        return false;
    onSignalPipe();
    LOG_INFO("The daemon was stopped while it started: it ends before it runs");
    return true;
}

// Work on the thread pool (a location request, a scan) ends on the shutdown flag through its
// own event loop, which only runs while the application still delivers events: its destructor
// delivers none while it waits for the pool. So the wait comes after the event loop, bounded.
void drainPool()
{
    setShutdownRequested();
    if (!QThreadPool::globalInstance()->waitForDone(kPoolDrainMs))
        LOG_WARN("Work on the thread pool is still running %1 ms after the event loop ended", kPoolDrainMs);
}

// The daemon's life inside its application object; returns the exit code.
int runInApplication(HXClientApplication& app, const DaemonOptions& options)
{
    // Before anything can ask for one: the daemon's services come only from DaemonServices.
    HX::DaemonServices::requireInstalledServices();
    installSignalHandlers(app);
    initMetaTypesAndNetworkLayer(true, QSslSocket::AutoVerifyPeer);
    startMonitoringWhenAsked();

    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    int level = 0;
    if (const std::optional<int> code = readConfiguration(*prefs, options, level))
        return *code;
    waitForInstaller();
    if (!options.verify && !lockPidFile(prefs->pidFilePath))
        return 1;
    LOG_DEBUG("Setting up signal handlers");
    if (!options.verify)
        removeLeftConfigurationCopies(*prefs);
    if (stoppedDuringStart())
        return 0;
    QDir::setCurrent(QStringLiteral("/"));

    LOG_INFO("Halvex Client %1", HalvexVersion().toString(4));
    LOG_INFO("Setting debug level to: %1", level);
    dlog_write_sys_infos();
    // The open-file limit the unit's LimitNOFILE grants; raised here when started otherwise.
    setLimits();

    // Destroyed in reverse as this returns: after the loop and the pool, before the application.
    HX::DaemonServices services(options);
    if (options.verify && services.controller().inventoryManager())
        QObject::connect(services.controller().inventoryManager().get(), &InventoryManager::finishedRunningScanners,
                         &app, &QCoreApplication::quit);
    watchForShutdown(app);
    const int code = QCoreApplication::exec();
    drainPool();
    return code;
}

// An exception that left the daemon: the logger may not be up yet, so stderr hears it too.
void reportUncaught(const char* what)
{
    std::fprintf(stderr, "hxcld: Failed to start the client: %s\n", what);
    LOG_FATAL("Failed to start the client: %1", QString::fromLocal8Bit(what));
}

} // namespace

int runDaemon(int& argc, char** argv, const DaemonOptions& options)
{
    int code = 1;
    try {
        HXClientApplication app(argc, argv);
        code = runInApplication(app, options);
    } catch (const std::exception& e) {
        reportUncaught(e.what());
    } catch (...) {
        reportUncaught("unknown exception");
    }
    hx_sigaction(SIGINT, SIG_IGN);
    hx_sigaction(SIGTERM, SIG_IGN);
    return code;
}
