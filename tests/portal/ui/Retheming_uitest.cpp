// Branding in a real window: the main colour of the runner's "settings.json" colours the
// screens, a changed file colours the next run, and settings handed to the shell while it
// runs re-theme it at once.
#include "portal/src/KioskApp.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/services/DesktopPlatformService.h"
#include "portal/src/services/UiSettingsReader.h"

#include "support/FakeDaemon.h"
#include "support/LogCapture.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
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
    // The portal's name is the window's title; the built-in logo is drawn in the primary colour.
    QString appName() const { return shell->window()->title(); }
    QQuickItem& item(const char* name) const { return *shell->window()->findChild<QQuickItem*>(name); }
    int shown(QColor colour) { return pixelsOf(portaltest::grabWindow(*shell->window()), item("logoAsset"), colour); }
    int shownIn(const char* name, QColor colour)
    {
        return pixelsOf(portaltest::grabWindow(*shell->window()), item(name), colour);
    }
    void writeLogo(const QString& fileName, const QByteArray& bytes)
    {
        portaltest::writeFile(QFileInfo(settingsFile).dir().filePath("logo_image"), bytes);
        portaltest::writeFile(settingsFile, QByteArray(R"({"kiosk_app_logo_filename": ")") + fileName.toUtf8() + "\"}");
    }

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
    EXPECT_EQ(appName(), "Green Portal");
    EXPECT_GT(shown(kGreen), 20);
    EXPECT_EQ(shown(kDefault), 0);

    // Read once per run: the running portal keeps its colours, the next one takes the new file.
    portaltest::writeFile(settingsFile, R"({"primary_color": "#C0143C", "kiosk_app_name": "Red Portal"})");
    EXPECT_EQ(api->getUiSettings().primaryColor, kGreen);
    startRun();
    EXPECT_EQ(appName(), "Red Portal");
    EXPECT_GT(shown(kRed), 20);
    EXPECT_EQ(shown(kGreen), 0);

    // A colour the reader refuses: the default colour, the file's name still applies.
    portaltest::writeFile(settingsFile, R"({"primary_color": "1E8A3C", "kiosk_app_name": "Plain"})");
    startRun();
    EXPECT_EQ(appName(), "Plain");
    EXPECT_GT(shown(kDefault), 20);
}

TEST_F(Retheming, NewSettingsReThemeTheRunningShellThroughAnAnimation)
{
    startRun();   // no settings file: the defaults
    EXPECT_GT(shown(kDefault), 20);
    EXPECT_EQ(shell->state().onPrimaryColor(), QColor(Qt::white));

    UiSettingsModel light = defaultUiSettingsData();
    light.primaryColor = QColor("#F5D76E");   // light: black reads on it
    light.applicationName = "Sunny";
    shell->_onChangeUiSettings(light);
    // The theme is new at once; the colours on screen start from the old one and end on it exactly.
    EXPECT_EQ(shell->state().theme().buttonBackground, light.primaryColor);
    EXPECT_EQ(shell->state().primaryColor(), kDefault);
    ASSERT_TRUE(portaltest::waitUntil([&] { return shell->state().primaryColor() == light.primaryColor; }));
    EXPECT_EQ(shell->state().onPrimaryColor(), QColor(Qt::black));
    EXPECT_EQ(appName(), "Sunny");
    EXPECT_GT(shown(light.primaryColor), 20);
    EXPECT_EQ(shown(kDefault), 0);

    // Settings again while the colours move: they go on from where they are to the newest.
    shell->_onChangeUiSettings(defaultUiSettingsData());
    ASSERT_TRUE(portaltest::waitUntil([&] { return shell->state().primaryColor() != light.primaryColor; }));
    shell->_onChangeUiSettings(light);
    ASSERT_TRUE(portaltest::waitUntil([&] { return shell->state().primaryColor() == light.primaryColor; }));
    EXPECT_GT(shown(light.primaryColor), 20);
}

QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(Retheming, TheTopBarDrawsTheBrandingLogo)
{
    startRun();   // no settings: the built-in logo
    EXPECT_TRUE(item("logoAsset").isVisible());
    EXPECT_FALSE(item("logoImage").isVisible());

    // A wide logo file: 42 high, its width in proportion but never past its 231-wide slot.
    writeLogo("Brand.png", pngOf(QSize(1000, 100), kGreen));
    startRun();
    QQuickItem& image = item("logoImage");
    ASSERT_TRUE(portaltest::waitUntil([&] { return image.property("status").toInt() == 1; }));
    EXPECT_FALSE(item("logoAsset").isVisible());
    EXPECT_EQ(image.height(), 42);
    EXPECT_LE(image.width(), 231);
    EXPECT_GT(shownIn("logoSlot", kGreen), 231 * 10);

    // New settings on the running shell load the new logo, not the cached one.
    UiSettingsModel red = shell->state().uiSettings();
    red.logoImage = QString::fromLatin1(pngOf(QSize(84, 42), kRed).toBase64());
    shell->_onChangeUiSettings(red);
    ASSERT_TRUE(portaltest::waitUntil([&] { return shownIn("logoSlot", kRed) > 84 * 30; }));
    EXPECT_EQ(shownIn("logoSlot", kGreen), 0);
}

TEST_F(Retheming, ALogoThatCannotBeReadLeavesTheSlotEmpty)
{
    portaltest::LogCapture log(10);
    writeLogo("brand.png", "neither an image nor an SVG document");
    startRun();
    EXPECT_FALSE(item("logoImage").isVisible());
    EXPECT_FALSE(item("logoAsset").isVisible());
    EXPECT_FALSE(item("logoPlaceholder").isVisible());
    // Logged once for the run, not at every redraw.
    EXPECT_EQ(log.count("[Logo] Cannot get logo: "), 1);
    EXPECT_EQ(shell->state().appName(), "Halvex Kiosk");
}

} // namespace
