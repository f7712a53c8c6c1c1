// Branding in a real window: the main colour of the runner's "settings.json" colours the
// screens, a changed file colours the next run, and settings handed to the shell while it
// runs re-theme it at once.
#include "portal/src/KioskApp.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/services/DesktopPlatformService.h"
#include "portal/src/services/UiSettingsReader.h"

#include "support/FakeDaemon.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>

namespace {

// Pixels of the top bar's portal name within a few steps of colour.
int pixelsOf(const QImage& shot, QQuickItem& item, QColor colour)
{
    const QRectF area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
    const qreal scale = shot.width() / qreal(item.window()->width());
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect() & shot.rect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor seen = shot.pixelColor(x, y);
            if (qAbs(seen.red() - colour.red()) <= 6 && qAbs(seen.green() - colour.green()) <= 6
                && qAbs(seen.blue() - colour.blue()) <= 6)
                ++count;
        }
    return count;
}

class Retheming : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        const QString bundle = portaltest::tempPath("Halvex Kiosk.app/Contents");
        QDir().mkpath(bundle + "/MacOS");
        QDir().mkpath(bundle + "/custom");
        settingsFile = bundle + "/custom/settings.json";
        UiSettingsReader::setExecutableDirectoryForTest(bundle + "/MacOS");
        configuration = std::make_unique<portaltest::FixedConfigurationService>(daemon.port());
    }
    void TearDown() override
    {
        shell.reset();
        api.reset();
        UiSettingsReader::setExecutableDirectoryForTest(QString());
    }

    // One run of the portal's shell: a fresh API client reads the branding once.
    void startRun()
    {
        shell.reset();
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
        const UiSettingsModel settings = api->getUiSettings();
        shell = std::make_unique<KioskApp>(*api, std::make_unique<TranslateEn>(), settings,
                                           getDefaultWindowOptions(QSize(1024, 600), settings));
        ASSERT_TRUE(shell->start());
    }
    QQuickItem& appName() const { return *shell->window()->findChild<QQuickItem*>("appName"); }
    int shown(QColor colour) { return pixelsOf(portaltest::grabWindow(*shell->window()), appName(), colour); }

    portaltest::FakeDaemon daemon;
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    std::unique_ptr<portaltest::FixedConfigurationService> configuration;
    std::unique_ptr<HxcldServerApi> api;
    std::unique_ptr<KioskApp> shell;
    QString settingsFile;
};

const QColor kGreen("#1E8A3C");
const QColor kRed("#C0143C");
const QColor kDefault("#0465DA");

TEST_F(Retheming, AChangedSettingsFileColoursTheNextRun)
{
    portaltest::writeFile(settingsFile, R"({"primary_color": "#1E8A3C", "kiosk_app_name": "Green Portal"})");
    startRun();
    EXPECT_EQ(appName().property("text").toString(), "Green Portal");
    EXPECT_GT(shown(kGreen), 20);
    EXPECT_EQ(shown(kDefault), 0);

    // Read once per run: the running portal keeps its colours, the next one takes the new file.
    portaltest::writeFile(settingsFile, R"({"primary_color": "#C0143C", "kiosk_app_name": "Red Portal"})");
    EXPECT_EQ(api->getUiSettings().primaryColor, kGreen);
    startRun();
    EXPECT_EQ(appName().property("text").toString(), "Red Portal");
    EXPECT_GT(shown(kRed), 20);
    EXPECT_EQ(shown(kGreen), 0);

    // A colour the reader refuses: the default colour, the file's name still applies.
    portaltest::writeFile(settingsFile, R"({"primary_color": "1E8A3C", "kiosk_app_name": "Plain"})");
    startRun();
    EXPECT_EQ(appName().property("text").toString(), "Plain");
    EXPECT_GT(shown(kDefault), 20);
}

TEST_F(Retheming, NewSettingsReThemeTheRunningShellAtOnce)
{
    startRun();   // no settings file: the defaults
    EXPECT_GT(shown(kDefault), 20);
    EXPECT_EQ(shell->state().onPrimaryColor(), QColor(Qt::white));

    UiSettingsModel light = defaultUiSettingsData();
    light.primaryColor = QColor("#F5D76E");   // light: black reads on it
    light.applicationName = "Sunny";
    shell->_onChangeUiSettings(light);
    ASSERT_TRUE(portaltest::waitUntil([&] { return appName().property("text").toString() == "Sunny"; }));
    EXPECT_GT(shown(light.primaryColor), 20);
    EXPECT_EQ(shown(kDefault), 0);
    EXPECT_EQ(shell->state().onPrimaryColor(), QColor(Qt::black));
    EXPECT_EQ(shell->state().theme().buttonBackground, light.primaryColor);
}

} // namespace
