// A controller state of 500 filesets with icons, pushed by the fake daemon over the portal
// link, until the home screen holds the sorted catalogue and has stopped loading. The time
// includes the fake daemon's own encoding and sending (python), so read it against
// BM_SmallStatePushed, which pushes one fileset the same way.
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/screens/home/DesktopHomeScreenState.h"
#include "portal/src/services/DesktopPlatformService.h"

#include "support/FakeDaemon.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <memory>

namespace {

QString iconData()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 4, (x ^ y) * 4, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

QJsonObject stateWith(int count, const QString& marker)
{
    static const QString icon = iconData();
    const QJsonObject fixture =
        QJsonDocument::fromJson(portaltest::readFile(QStringLiteral(HX_PORTAL_TESTDATA "/controller_state.json"))).object();
    QJsonObject state = fixture.value("controllerState").toObject();
    const QJsonObject model = state.value("fileset").toArray().first().toObject();
    QJsonArray filesets;
    for (int i = 0; i < count; ++i) {
        QJsonObject fileset = model;
        fileset["filesetRevisionId"] = 10000 + i;
        fileset["filesetId"] = 20000 + i;
        QJsonObject info = fileset.value("kioskInfo").toObject();
        info["title"] = i == 0 ? marker : QStringLiteral("Application %1").arg(i, 3, 10, QLatin1Char('0'));
        info["iconData"] = icon;
        fileset["kioskInfo"] = info;
        filesets.append(fileset);
    }
    state["fileset"] = filesets;
    state["shouldReboot"] = false;
    return QJsonObject{{"msgType", "controllerState"}, {"controllerState", state}};
}

struct Portal {
    portaltest::FakeDaemon daemon;
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    std::unique_ptr<portaltest::FixedConfigurationService> configuration;
    std::unique_ptr<HxcldServerApi> api;
    TranslateEn en;
    VppInvites invites;
    std::unique_ptr<DesktopHomeScreenState> home;

    bool start()
    {
        if (!daemon.started())
            return false;
        configuration = std::make_unique<portaltest::FixedConfigurationService>(daemon.port());
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
        api->init();
        if (daemon.waitForEvent("connected").isEmpty())
            return false;
        home = std::make_unique<DesktopHomeScreenState>(*api, en, invites, DesktopHomeScreenState::Hooks{});
        home->start();
        return true;
    }
    bool shows(const QString& marker, int count) const
    {
        if (home->loading() || home->filesets().size() != count)
            return false;
        for (const auto& fileset : home->filesets()) {
            if (fileset.title == marker)
                return true;
        }
        return false;
    }
};

Portal& portal()
{
    static Portal* instance = [] {
        auto* p = new Portal;
        if (!p->start())
            qFatal("the fake daemon did not start");
        return p;
    }();
    return *instance;
}

void pushUntilShown(benchmark::State& state, int count)
{
    Portal& p = portal();
    int round = 0;
    for (auto _ : state) {
        const QString marker = QStringLiteral("Marker %1 %2").arg(count).arg(++round);
        const QJsonObject message = stateWith(count, marker);
        const auto start = std::chrono::steady_clock::now();
        p.daemon.send(message);
        if (!portaltest::waitUntil([&] { return p.shows(marker, count); }, 30000)) {
            state.SkipWithError("the home screen never showed the pushed state");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_SmallStatePushed(benchmark::State& state)
{
    pushUntilShown(state, 1);
}
BENCHMARK(BM_SmallStatePushed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FiveHundredFilesetsWithIconsPushed(benchmark::State& state)
{
    pushUntilShown(state, 500);
}
BENCHMARK(BM_FiveHundredFilesetsWithIconsPushed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
