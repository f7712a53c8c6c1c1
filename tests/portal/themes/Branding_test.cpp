// Branding from "settings.json" and "logo_image", colour texts, and the theme made from them.
#include "portal/src/controls/Logo.h"
#include "portal/src/controls/LogoImageProvider.h"
#include "portal/src/services/UiSettingsReader.h"
#include "portal/src/themes/HexColor.h"
#include "portal/src/themes/LightTheme.h"
#include "portal/src/themes/UiSettingsModel.h"

#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

// Points the settings reader at a bundle in the test's temporary folder. No branding file exists
// until a test writes one, which the tests for a missing file and a missing logo rely on.
class Branding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A bundle of our own: Contents/MacOS holds the executable, Contents/custom the branding.
        QDir().mkpath(portaltest::tempPath("Kiosk.app/Contents/MacOS"));
        // This is static state of the reader and outlives the fixture object, so TearDown has to
        // set it back for whatever test runs next in the process.
        UiSettingsReader::setExecutableDirectoryForTest(portaltest::tempPath("Kiosk.app/Contents/MacOS"));
    }
    void TearDown() override { UiSettingsReader::setExecutableDirectoryForTest(QString()); }

    QString custom(const QString& name) const { return portaltest::tempPath("Kiosk.app/Contents/custom/") + name; }
    // Each call replaces the previous file, so a test can run through several JSON texts within
    // one bundle.
    void settings(const QByteArray& json) { portaltest::writeFile(custom("settings.json"), json); }

    // Encodes a small red picture in memory. LogoFromTheFileByItsName compares the results of two
    // separate calls, so the content must stay the same from call to call.
    static QByteArray png()
    {
        QImage image(4, 2, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // An empty root element is enough here, as the tests using it check only which kind the bytes
    // are taken for.
    static inline const QByteArray kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)";
};

TEST(HexColor, Texts)
{
    struct Row {
        const char* text;
        bool valid;
        QRgb argb;
    };
    // The texts put alpha last, while QRgb has it first: "#0465DA80" becomes 0x800465DA, and
    // "#abcd" is doubled to aabbccdd and becomes 0xDDAABBCC. Valid texts have 3, 4, 6 or 8 digits
    // after the hash; the invalid rows have 0, 5 or 9 digits, a wrong digit, no hash or a leading
    // space.
    const Row rows[] = {
        {"#abc", true, 0xFFAABBCC},       {"#abcd", true, 0xDDAABBCC},     {"#0465DA", true, 0xFF0465DA},
        {"#0465DA80", true, 0x800465DA},  {"#ABCDEF", true, 0xFFABCDEF},   {"0465DA", false, 0},
        {"#0465D", false, 0},             {"#0465DG", false, 0},           {"#", false, 0},
        {" #abc", false, 0},              {"#abcde", false, 0},            {"#abcdefabc", false, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(isValidHex(QString(row.text)), row.valid) << row.text;
        // The colour of an invalid row is never read; its 0 only fills the field.
        if (row.valid) {
            EXPECT_EQ(hexToColor(row.text).rgba(), row.argb) << row.text;
        }
    }
    EXPECT_FALSE(isValidHex(std::nullopt));
    // Expanding doubles each digit and keeps alpha at the end; a text that is already full comes
    // back as it was.
    EXPECT_EQ(shortToFullHexColor("#abc"), "#aabbcc");
    EXPECT_EQ(shortToFullHexColor("#abcd"), "#aabbccdd");
    EXPECT_EQ(shortToFullHexColor("#aabbcc"), "#aabbcc");
}

TEST_F(Branding, MissingFileGivesNoneWithAWarning)
{
    portaltest::LogCapture log(10);
    EXPECT_FALSE(UiSettingsReader::getUiSettingsFromFile());
    // The expected text ends right after the exception's name, so the detail that follows may
    // vary.
    EXPECT_TRUE(log.contains("WARNING Kiosk - Cannot read UI settings file\n### FileSystemException: "));
}

TEST_F(Branding, UnparsableFileGivesNoneWithAWarning)
{
    // The first text breaks off in the middle of the object. The second is complete, but its byte
    // E9 opens a multi-byte UTF-8 sequence that the closing quote cuts short; it must count as a
    // format error too, not as a name with a replaced character.
    for (const QByteArray& bytes : {QByteArray("{\"kiosk_app_name\": "), QByteArray("{\"kiosk_app_name\": \"\xe9\"}")}) {
        settings(bytes);
        // A new capture for each text, so the second round cannot pass on the first round's
        // warning.
        portaltest::LogCapture log(10);
        EXPECT_FALSE(UiSettingsReader::getUiSettingsFromFile());
        EXPECT_TRUE(log.contains("WARNING Kiosk - Cannot parse UI settings file\n### FormatException: "));
    }
}

TEST_F(Branding, OnlyTheNameSet)
{
    // The second key must leave no trace in the model: the comparison below allows the name as the
    // only difference from the defaults.
    settings(R"({"kiosk_app_name": "Acme Apps", "win_shortcut_icon_filename": "x.ico"})");
    const auto model = UiSettingsReader::getUiSettingsFromFile();
    ASSERT_TRUE(model);
    UiSettingsModel expected = defaultUiSettingsData();
    expected.applicationName = "Acme Apps";
    EXPECT_EQ(*model, expected);
    EXPECT_EQ(model->primaryColor.rgba(), 0xFF0465DAu);
}

TEST_F(Branding, ValuesAndTheirFallbacks)
{
    struct Row {
        const char* name;
        QByteArray json;
        QRgb colour;
        QString appName;
        bool colourIcon;
    };
    // Each key falls back alone: "#12345" has five digits, so the colour becomes the default
    // 0xFF0465DA while the name "B" is kept. Null and a wrong type count as not set, but an empty
    // name is a value and stays. A list at the top level is valid JSON, so it gives a model of
    // defaults rather than none.
    const Row rows[] = {
        {"all set", R"({"primary_color":"#123","kiosk_app_name":"A","use_color_tray_icon":true})", 0xFF112233, "A", true},
        {"bad colour keeps others", R"({"primary_color":"#12345","kiosk_app_name":"B"})", 0xFF0465DA, "B", false},
        {"colour without hash", R"({"primary_color":"112233"})", 0xFF0465DA, "Halvex Kiosk", false},
        {"colour as number", R"({"primary_color":112233})", 0xFF0465DA, "Halvex Kiosk", false},
        {"nulls", R"({"primary_color":null,"kiosk_app_name":null,"use_color_tray_icon":null})", 0xFF0465DA, "Halvex Kiosk", false},
        {"empty name stays empty", R"({"kiosk_app_name":""})", 0xFF0465DA, "", false},
        {"name as number", R"({"kiosk_app_name":5,"use_color_tray_icon":"yes"})", 0xFF0465DA, "Halvex Kiosk", false},
        {"top level a list", R"([1,2])", 0xFF0465DA, "Halvex Kiosk", false},
    };
    for (const Row& row : rows) {
        settings(row.json);
        const auto model = UiSettingsReader::getUiSettingsFromFile();
        ASSERT_TRUE(model) << row.name;
        EXPECT_EQ(model->primaryColor.rgba(), row.colour) << row.name;
        EXPECT_EQ(model->applicationName, row.appName) << row.name;
        EXPECT_EQ(model->useColorTrayIcon, row.colourIcon) << row.name;
    }
}

TEST_F(Branding, MenuBarIconsAreAlwaysBuiltIn)
{
    settings(R"({"tray_icon_macos":"x.png","tray_icon_windows_light":"y.ico","tray_icon_windows_dark":"z.ico"})");
    EXPECT_EQ(*UiSettingsReader::getUiSettingsFromFile(), defaultUiSettingsData());
    EXPECT_EQ(defaultUiSettingsData().trayIconMacOS, "assets/images/tray-icon-macos.png");
    EXPECT_EQ(defaultUiSettingsData().trayIconLinuxDark, "assets/images/tray-icon-linux-dark.png");
}

TEST(UiSettings, ColourIconFlagTakesNoPartInEquality)
{
    UiSettingsModel a = defaultUiSettingsData();
    UiSettingsModel b = a;
    // Comparing whole models therefore does not notice this flag; a test that cares about it has
    // to check it by itself, as ValuesAndTheirFallbacks does. The logo name changed next shows
    // that other fields do count.
    b.useColorTrayIcon = !a.useColorTrayIcon;
    EXPECT_EQ(a, b);
    b.logoFileName = "x.png";
    EXPECT_FALSE(a == b);
}

TEST_F(Branding, LogoFromTheFileByItsName)
{
    portaltest::writeFile(custom("logo_image"), kSvg);
    UiSettingsModel svg = defaultUiSettingsData();
    svg.logoFileName = "Brand.SVG";
    EXPECT_EQ(Logo(svg, 42).resolve().kind, Logo::Kind::Svg);

    portaltest::writeFile(custom("logo_image"), png());
    UiSettingsModel raster = defaultUiSettingsData();
    // The name in the model is not the name on disk: the bytes are read from logo_image although
    // the model says brand.png.
    raster.logoFileName = "brand.png";
    const Logo::Source source = Logo(raster, 42).resolve();
    EXPECT_EQ(source.kind, Logo::Kind::Raster);
    EXPECT_EQ(source.bytes, png());

    // A raster name with SVG bytes: drawn as SVG after all.
    portaltest::writeFile(custom("logo_image"), kSvg);
    EXPECT_EQ(Logo(raster, 42).resolve().kind, Logo::Kind::Svg);
}

TEST_F(Branding, LogoDefaultsInlineAndFailures)
{
    // Without a model the result names a built-in asset instead of carrying bytes, which is why
    // LogoImageProvider::render gives a null image for it further down.
    const Logo::Source builtIn = Logo(std::nullopt, 42).resolve();
    EXPECT_EQ(builtIn.kind, Logo::Kind::Svg);
    EXPECT_EQ(builtIn.asset, "assets/images/logo.svg");

    UiSettingsModel inlined = defaultUiSettingsData();
    // No logo_image is written in this test, so the picture can only come from the Base64 text in
    // the model.
    inlined.logoImage = QString::fromLatin1(png().toBase64());
    EXPECT_EQ(Logo(inlined, 42).resolve().kind, Logo::Kind::Raster);
    inlined.logoImage = "path:/somewhere";
    EXPECT_EQ(Logo(inlined, 42).resolve().kind, Logo::Kind::Placeholder);

    // Started after the cases above, so the count of 2 belongs to the two failures that follow:
    // Base64 that decodes to neither picture nor SVG, and a logo name with no logo_image behind
    // it.
    portaltest::LogCapture log(10);
    inlined.logoImage = QString::fromLatin1(QByteArray("neither image nor svg").toBase64());
    EXPECT_EQ(Logo(inlined, 42).resolve().kind, Logo::Kind::Nothing);
    UiSettingsModel missing = defaultUiSettingsData();
    missing.logoFileName = "gone.png";
    EXPECT_EQ(Logo(missing, 42).resolve().kind, Logo::Kind::Nothing);
    EXPECT_EQ(log.count("SEVERE Kiosk - [Logo] Cannot get logo: "), 2);
}

TEST_F(Branding, LogoIsDrawnAtTheHeightInProportion)
{
    QImage wide(200, 50, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    const QImage drawn = LogoImageProvider::render(Logo::Source{Logo::Kind::Raster, bytes, {}}, 42);
    // The height is given and the width follows from the proportions: 200 * 42 / 50 = 168.
    EXPECT_EQ(drawn.size(), QSize(168, 42));

    // The built-in logo has no bytes to draw; bytes that are no image are logged and show nothing.
    EXPECT_TRUE(LogoImageProvider::render(Logo(std::nullopt, 42).resolve(), 42).isNull());
    portaltest::LogCapture log(10);
    EXPECT_TRUE(LogoImageProvider::render(Logo::Source{Logo::Kind::Raster, "not a png", {}}, 42).isNull());
    EXPECT_EQ(log.count("SEVERE Kiosk - [Logo] Cannot get logo: "), 1);
}

TEST(LightTheme, FromTheMainColour)
{
    // "dark" and "light" describe the main colour, not the theme. The colour drawn on top of it
    // follows from that: white on #0465DA, black on #FBE59A.
    const PortalTheme dark = LightTheme(hexToColor("#0465DA")).theme();
    EXPECT_EQ(dark.primary.rgba(), 0xFF0465DAu);
    EXPECT_EQ(dark.onPrimary, QColor(Qt::white));
    EXPECT_EQ(dark.buttonForeground, QColor(Qt::white));
    EXPECT_EQ(dark.buttonDisabledBackground.rgba(), 0xFFE2DDDDu);
    EXPECT_EQ(dark.secondary.rgba(), 0xFF858585u);
    EXPECT_EQ(dark.error.rgba(), 0xFFD9072Bu);
    EXPECT_EQ(dark.fontFamily, "IBMPlexSans");
    const PortalTheme light = LightTheme(hexToColor("#FBE59A")).theme();
    EXPECT_EQ(light.onPrimary, QColor(Qt::black));

    struct Row {
        bool pressed, hovered, focused;
        std::optional<double> opacity;
    };
    // The states do not add up. Pressed wins with 0.2 whatever else is set; hovered and focused
    // together give 0.16, not 0.08 + 0.12; with no state set there is no overlay at all.
    for (const Row& row : {Row{true, true, true, 0.2}, Row{false, true, true, 0.16}, Row{false, false, true, 0.12},
                           Row{false, true, false, 0.08}, Row{false, false, false, std::nullopt}}) {
        const auto overlay = dark.buttonOverlay(row.pressed, row.hovered, row.focused);
        ASSERT_EQ(overlay.has_value(), row.opacity.has_value());
        if (overlay) {
            // The margin leaves room for an alpha rounded to steps of 1/255, such as 41/255 =
            // 0.1608 for 0.16.
            EXPECT_NEAR(overlay->alphaF(), *row.opacity, 0.005);
            EXPECT_EQ(overlay->rgb(), QColor(Qt::white).rgb());
        }
    }
}

TEST(LightTheme, CustomColoursAndTheirBlend)
{
    const CustomColors colours;
    const auto all = colours.all();
    // Matched with all() by position, and the loop below runs to the size of all(), so a colour
    // added or moved there needs the same change here.
    const QRgb expected[] = {0xFFFEFBE8, 0xFFEFAF41, 0xFFFBE59A, 0xFF383838, 0xFFD9072B, 0xFF7ED321, 0xFFEDFADF,
                             0xFFFEE1E6, 0xFF1F1F1F, 0xFFF6F6F6, 0xFFC3C3C3, 0xFFF1F1F1, 0xFFECECEC};
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].rgba(), expected[i]) << i;

    CustomColors black;
    // Only these two colours differ between the ends of the blend; the others are equal in both.
    for (QColor* c : {&black.warningBackground, &black.icon})
        *c = QColor(0, 0, 0);
    EXPECT_EQ(colours.lerp(black, 0).all(), colours.all());
    EXPECT_EQ(colours.lerp(black, 1).icon, QColor(0, 0, 0));
    // The start is 0xFEFBE8, that is 254, 251, 232. Half way to black is 127, 125.5 and 116, and
    // the 125.5 is rounded up to 126.
    EXPECT_EQ(colours.lerp(black, 0.5).warningBackground, QColor(127, 126, 116));
    // With no other end to blend towards, the colours stay as they are even half way.
    EXPECT_EQ(colours.lerp(std::nullopt, 0.5).all(), colours.all());
}

} // namespace
