// The daemon's services: built in order, installed as the process's objects while they live,
// torn down in reverse, and built again in the same application without a second instance of
// any of them or a thread left behind. A fresh process (this binary run again) has none made
// on first use yet, as the daemon has none when it starts.
#include "core/foundation/ChildRun.h"
#include "support/CatalogTestAccess.h"
#include "support/Ports.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/daemon/DaemonServices.h"
#include "QtClient/daemon/HXClientApplication.h"
#include "QtClient/daemon/MainController.h"
#include "QtClient/fileset/AllUsers.h"
#include "QtClient/inventory/AnalyticsManager.h"
#include "QtClient/inventory/GeoLocationScanner.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/settings/SettingsHooks.h"
#include "QtClient/status/StatusServer.h"
#include "support/TestRoot.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/NetworkReplyWrapper.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <typeinfo>

namespace {

const char* shortName(const char* typeName)
{
    static const std::pair<const std::type_info*, const char*> known[] = {
        {&typeid(HX::StatusServer), "StatusServer"}, {&typeid(HX::ClientFingerprint), "ClientFingerprint"},
        {&typeid(ClientSecurity), "ClientSecurity"},  {&typeid(HX::AnalyticsManager), "AnalyticsManager"},
        {&typeid(HX::AllUsers), "AllUsers"},          {&typeid(HX::Catalog), "Catalog"},
        {&typeid(HX::MainController), "MainController"}};
    for (const auto& [type, name] : known)
        if (std::string(type->name()) == typeName)
            return name;
    return nullptr;
}

// The names of this process's threads, sorted.
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll().trimmed());
    }
    names.sort();
    return names;
}

const QStringList kServiceThreads{QStringLiteral("bus"), QStringLiteral("KioskServer"), QStringLiteral("HX::MessagingTh")};

// A thread names itself once it runs, and leaves the list a moment after it was joined: the
// list once it holds all of the services' threads (running) or none of them, unchanged for 200 ms.
QStringList threadsOnceSettled(bool running)
{
    const QDeadlineTimer bound(5000);
    QStringList names = threadNames();
    QElapsedTimer unchanged;
    unchanged.start();
    while (!bound.hasExpired()) {
        bool settled = true;
        for (const QString& thread : kServiceThreads)
            settled = settled && names.contains(thread) == running;
        if (settled && (running || unchanged.elapsed() >= 200))
            break;
        QThread::msleep(10);
        const QStringList now = threadNames();
        if (now != names)
            unchanged.restart();
        names = now;
    }
    return names;
}

} // namespace

// Runs only as a child of the test below (selected by the environment).
TEST(DaemonServicesChild, Run)
{
    if (qEnvironmentVariableIsEmpty("HX_DAEMON_SERVICES_CHILD"))
        GTEST_SKIP() << "child helper";
    dlog_init(qEnvironmentVariable("HX_DAEMON_SERVICES_CHILD"), 99, false, "CLIENT");
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        prefs->kioskPort = hxtest::freePort();
    }
    // The portal listener (and its thread) as in the daemon, on a port of this test's own.
    KioskServer::setListenerEnabledForTests(true);
    // No management server answers here: its requests fail without the pauses between tries.
    NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(1);
    HX::setSingletonObserverForTests([](const char* typeName, bool made) {
        if (const char* name = shortName(typeName))
            std::printf("%s %s\n", made ? "MADE" : "GONE", name);
    });
    for (int cycle = 1; cycle <= 2; ++cycle) {
        clearShutdownRequestedForTest();
        std::printf("CYCLE %d\n", cycle);
        {
            HX::DaemonServices services(DaemonOptions{});
            std::printf("INSTALLED %d\n",
                        HX::Catalog::instance() == &services.catalog() && HX::Catalog::instanceIfCreated() == &services.catalog()
                            && HX::HXSingleton<HX::MainController>::instance() == &services.controller()
                            && services.catalog().serverConnection() && services.messaging());
            // The status record reads the catalog and the fingerprint it was handed, and the
            // portal server's app requests are counted in the analytics.
            HX::Catalog& catalog = services.catalog();
            CatalogTestAccess::userID(catalog) = ucgid_t(0x4242);
            catalog.serverConnection()->archived_ = true;
            HX::StatusServer* status = HX::StatusServer::instance();
            const QVariantMap record = status->toVariantMap();
            std::printf("SOURCES %d\n",
                        quint64(status->clientId()) == 0x4242u && record.value("isArchived").toBool()
                            && record.value("machineFingerprint").toString()
                                == HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint()
                            && !record.value("machineFingerprint").toString().isEmpty());
            catalog.serverConnection()->archived_ = false;
            HX::AnalyticsManager* analytics = HX::HXSingleton<HX::AnalyticsManager>::instance();
            Q_EMIT catalog.kioskServer()->appReinstallRequested();
            std::printf("COUNTED %d\n",
                        analytics->countersForTests() == QVariantMap{{"river2_reinstall_app_requests", 1.0f}});
            analytics->resetForTests();
            std::printf("RUNNING %s\n", qPrintable(threadsOnceSettled(true).join(QLatin1Char(','))));
            // As the daemon's end: the flag, then the pool, then the services.
            setShutdownRequested();
            QThreadPool::globalInstance()->waitForDone(10000);
        }
        std::printf("CATALOG LEFT %d\n", HX::Catalog::instanceIfCreated() ? 1 : 0);
        std::printf("THREADS %s\n", qPrintable(threadsOnceSettled(false).join(QLatin1Char(','))));
        std::fflush(stdout);
    }
    HX::setSingletonObserverForTests(nullptr);
    std::fflush(stdout);
}

TEST(DaemonServices, BuiltInOrderTornDownInReverseTwiceInOneApplication)
{
    const QString log = hxtest::tempPath("hxcld.log");
    const auto child = hxtest::runThisBinary("DaemonServicesChild.Run", {{"HX_DAEMON_SERVICES_CHILD", log}});
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.exitCode, 0) << child.out.toStdString() << child.err.toStdString();

    const QStringList order{"StatusServer", "ClientFingerprint", "ClientSecurity", "AnalyticsManager",
                            "AllUsers",     "Catalog",           "MainController"};
    QStringList expected;
    for (int cycle = 1; cycle <= 2; ++cycle) {
        expected << QStringLiteral("CYCLE %1").arg(cycle);
        for (const QString& name : order)
            expected << "MADE " + name;
        expected << "INSTALLED 1"
                 << "SOURCES 1"
                 << "COUNTED 1";
        for (auto it = order.crbegin(); it != order.crend(); ++it)
            expected << "GONE " + *it;
        expected << "CATALOG LEFT 0";
    }
    QStringList seen;
    QList<QStringList> running;
    QList<QStringList> left;
    for (const QByteArray& line : child.out.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith("RUNNING "))
            running << text.mid(8).split(',');
        else if (text.startsWith("THREADS "))
            left << text.mid(8).split(',');
        else if (!text.isEmpty() && !text.startsWith('[') && !text.startsWith("Note:"))
            seen << text;
    }
    EXPECT_EQ(seen, expected) << child.out.toStdString();

    // The services' threads end with them; what the network layer keeps for the process is
    // the same after the second round as after the first.
    ASSERT_EQ(running.size(), 2);
    ASSERT_EQ(left.size(), 2);
    for (const QString& thread : kServiceThreads) {
        EXPECT_TRUE(running[0].contains(thread)) << thread.toStdString();
        EXPECT_FALSE(left[0].contains(thread)) << thread.toStdString();
    }
    EXPECT_LT(left[0].size(), running[0].size() - 3) << "the status worker ends too";
    EXPECT_EQ(left[1], left[0]);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Without a server the daemon logs its failed requests; no line says that something was
    // made twice or too late.
    for (const QByteArray& line : file.readAll().split('\n'))
        EXPECT_FALSE(line.contains("|WARN|")) << line.toStdString();
}

// In the daemon its services come only from DaemonServices: a lookup of one before it is built
// ends the process with a FATAL line naming it. What the start-up runs before them (the
// configuration's read may clear the stored fingerprint; a scan may ask for the position,
// which only the portal server gives) gets its answer without one, and the services DaemonServices does not build are
// still made on first use. Each lookup in a child of its own (selected by the environment).
TEST(DaemonServicesLookupChild, Run)
{
    const QString service = qEnvironmentVariable("HX_DAEMON_LOOKUP_CHILD");
    if (service.isEmpty())
        GTEST_SKIP() << "child helper";
    dlog_init(qEnvironmentVariable("HX_DAEMON_LOOKUP_LOG"), 99, false, "CLIENT");
    HX::ClientFingerprint().setStoredFingerprint(QStringLiteral("stored-before"));
    HX::DaemonServices::requireInstalledServices();
    HX::notifyComputerNameChanged();
    std::printf("STORED '%s'\n", qPrintable(HX::ClientFingerprint().getStoredFingerprint()));
    std::printf("POSITION %d\n", GeoLocationScanner::blockingGetPosition().isValid() ? 1 : 0);
    std::printf("PREFS %d\n", HX::HXSingleton<HX::PrefManager>::instance() ? 1 : 0);
    std::fflush(stdout);
    const std::map<QString, std::function<void()>> lookups{
        {"HX::StatusServer", [] { HX::StatusServer::instance(); }},
        {"HX::ClientFingerprint", [] { HX::HXSingleton<HX::ClientFingerprint>::instance(); }},
        {"ClientSecurity", [] { HX::HXSingleton<ClientSecurity>::instance(); }},
        {"HX::AnalyticsManager", [] { HX::HXSingleton<HX::AnalyticsManager>::instance(); }},
        {"HX::AllUsers", [] { HX::HXSingleton<HX::AllUsers>::instance(); }},
        {"HX::Catalog", [] { HX::Catalog::instance(); }},
        {"HX::MainController", [] { HX::HXSingleton<HX::MainController>::instance(); }},
    };
    lookups.at(service)();
    std::printf("NOT ENDED\n");
    std::fflush(stdout);
}

TEST(DaemonServices, ALookupOfAServiceBeforeItIsBuiltEndsTheDaemonNamingIt)
{
    for (const char* service : {"HX::StatusServer", "HX::ClientFingerprint", "ClientSecurity", "HX::AnalyticsManager",
                                "HX::AllUsers", "HX::Catalog", "HX::MainController"}) {
        SCOPED_TRACE(service);
        const QString log =
            hxtest::tempPath(QStringLiteral("lookup-%1.log").arg(QString::fromLatin1(service).remove(':')));
        const auto child = hxtest::runThisBinary("DaemonServicesLookupChild.Run",
                                                 {{"HX_DAEMON_LOOKUP_CHILD", service}, {"HX_DAEMON_LOOKUP_LOG", log}});
        ASSERT_TRUE(child.finished);
        EXPECT_TRUE(child.crashed) << child.exitCode << child.out.toStdString() << child.err.toStdString();
        EXPECT_TRUE(child.out.contains("STORED ''\nPOSITION 0\nPREFS 1\n")) << child.out.toStdString();
        EXPECT_FALSE(child.out.contains("NOT ENDED"));
        const QString line = QStringLiteral("[HXSingleton] %1 was asked for before the start-up installed it")
                                 .arg(QLatin1String(service));
        EXPECT_TRUE(child.err.contains(("FATAL: " + line).toUtf8())) << child.err.toStdString();
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray logged = file.readAll();
        EXPECT_TRUE(logged.contains(("|FATAL|CLIENT|" + line + ": aborting\n").toUtf8())) << logged.toStdString();
        EXPECT_FALSE(logged.contains("|WARN|")) << logged.toStdString();
    }
}
