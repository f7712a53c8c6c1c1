// The portal's idle cost on a private Xvfb: the built runner ("Halvex Kiosk" with a system root
// of its own) with the fake daemon's catalogue of two filesets on its home screen, once while its
// window is hidden (as it starts) and once shown (a second copy hands over and quits); beside it,
// in the same run and on the same display, a minimal Qt Quick window. Each row reads the CPU
// time the process used over the measuring window from /proc and gives it as CPU seconds per
// minute. Rows run with Qt's default scene-graph backend and with the software backend.
// Goal: at most 0.3 s/min for the portal, shown or hidden.
//
//   PortalIdle_bench [--window=SECONDS]   (default 30)
#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"
#include "support/PrivateBus.h"
#include "support/TestProcess.h"
#include "tests/support/Xvfb.h"

#include "ProcessCpuTime.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int g_windowSeconds = 30;
QString g_self;
QProcessEnvironment g_environment;

// Lets the process settle, then measures; the event loop turns meanwhile (the fake daemon's
// pipe is read on it).
double cpuSecondsPerMinute(qint64 pid)
{
    portaltest::waitUntil([] { return false; }, 5000);
    const long long before = processCpuTicks(pid);
    portaltest::waitUntil([] { return false; }, g_windowSeconds * 1000);
    const long long after = processCpuTicks(pid);
    if (before < 0 || after < 0)
        return -1;
    const double seconds = double(after - before) / double(::sysconf(_SC_CLK_TCK));
    return seconds * 60.0 / g_windowSeconds;
}

QProcessEnvironment environmentFor(bool software)
{
    QProcessEnvironment environment = g_environment;
    if (software)
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    return environment;
}

void BM_MinimalQuickWindow(benchmark::State& state)
{
    for (auto _ : state) {
        runnertest::TestProcess window;
        window.process().setProcessEnvironment(environmentFor(state.range(0) == 1));
        if (!window.start(g_self, {QStringLiteral("--minimal-window")}, true)) {
            state.SkipWithError("the minimal window did not start");
            return;
        }
        state.counters["cpu_s_per_min"] = cpuSecondsPerMinute(window.pid());
    }
}

QJsonObject idleState()
{
    QJsonObject message =
        QJsonDocument::fromJson(portaltest::readFile(QStringLiteral(HX_PORTAL_TESTDATA "/controller_state.json"))).object();
    QJsonObject body = message.value("controllerState").toObject();
    // Nothing waits for a restart: no dialog, no countdown.
    body["shouldReboot"] = false;
    body.remove("softRebootDeadline");
    body.remove("forcedRebootDeadline");
    message["controllerState"] = body;
    return message;
}

void BM_Portal(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        portaltest::FakeDaemon daemon;
        if (!daemon.started()) {
            state.SkipWithError("the fake daemon did not start");
            return;
        }
        daemon.greet(idleState());
        const QString root = home.filePath(QStringLiteral("root"));
        QDir().mkpath(root + QStringLiteral("/usr/local/etc"));
        portaltest::writeFile(root + QStringLiteral("/usr/local/etc/hxcld.plist"),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>kioskPort</key><integer>" + QByteArray::number(daemon.port())
                                  + "</integer></dict></plist>\n");
        QProcessEnvironment environment = environmentFor(state.range(0) == 1);
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        runnertest::TestProcess runner;
        runner.process().setProcessEnvironment(environment);
        if (!runner.start(QStringLiteral(HX_HALVEX_KIOSK_ROOTED), {root}, false)
            || daemon.waitForEvent(QStringLiteral("connected"), 30000).isEmpty()) {
            state.SkipWithError("the runner did not connect to the fake daemon");
            return;
        }
        state.counters["hidden_cpu_s_per_min"] = cpuSecondsPerMinute(runner.pid());

        runnertest::TestProcess second;
        second.process().setProcessEnvironment(environment);
        if (!second.start(QStringLiteral(HX_HALVEX_KIOSK_ROOTED), {root}, false) || !second.waitForEnd(30000)) {
            state.SkipWithError("the second copy did not hand over");
            return;
        }
        state.counters["shown_cpu_s_per_min"] = cpuSecondsPerMinute(runner.pid());
    }
}

// Argument 0: Qt's default backend; 1: the software backend.
BENCHMARK(BM_MinimalQuickWindow)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Portal)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// The reference: one window with a text, nothing moving.
int runMinimalWindow(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { visible: true; width: 1280; height: 682; Text { anchors.centerIn: parent; text: \"idle\" } }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minimal-window") == 0)
            return runMinimalWindow(argc, argv);
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window=", 9) == 0)
            g_windowSeconds = std::max(1, std::atoi(argv[i] + 9));
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();

    QProcess xvfb;
    const QByteArray display = hxtest::startXvfb(xvfb, QStringLiteral("1440x900x24"));
    if (display.isEmpty())
        return 1;
    {
        runnertest::PrivateBus bus;
        if (!bus.started()) {
            std::fprintf(stderr, "dbus-daemon did not start\n");
            xvfb.kill();
            return 1;
        }
        g_environment = QProcessEnvironment::systemEnvironment();
        g_environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
        g_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        g_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        g_environment.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Basic"));
        g_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();
    return 0;
}
