// The branding the daemon writes from its stored portal-branding policy (the real daemon
// binary, started for its status print, which builds the policy manager) read back by the
// portal's own settings reader.
#include "portal/src/services/UiSettingsReader.h"
#include "portal/src/themes/UiSettingsModel.h"

#include "support/PortalTestEnvironment.h"
#include "../../support/RunProgram.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The Base64 text in app_logo must come back at the end of the test as the raw bytes compared
// there, so the two change together. The other values are likewise repeated in the expectations.
const QByteArray kPolicy = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>payloads</key>
	<array>
		<dict>
			<key>bundle_id</key><string>com.halvex.policy.river2</string>
			<key>fsId</key><integer>3</integer>
			<key>app_name</key><string>Office Self Service</string>
			<key>theme_color</key><string>#1E88E5</string>
			<key>use_color_tray_icon</key><true/>
			<key>app_logo</key><string>iVBORw0KGgo=</string>
			<key>app_logo_filename</key><string>office.png</string>
		</dict>
	</array>
</dict>
</plist>
)";

TEST(BrandingFromDaemon, PortalReadsWhatTheDaemonWroteFromItsPolicy)
{
    const QString root = portaltest::tempPath("root");
    ASSERT_TRUE(QDir().mkpath(root + "/private/var/Halvex"));
    portaltest::writeFile(root + "/private/var/Halvex/policy.data", kPolicy);
    // Only the MacOS folder is made here. The custom folder beside it is left out, so
    // settings.json can appear only if its folder gets made during the daemon's run.
    ASSERT_TRUE(QDir().mkpath(portaltest::tempPath("Kiosk.app/Contents/MacOS")));
    const QString settings = portaltest::tempPath("Kiosk.app/Contents/custom/settings.json");

    QByteArray out, err;
    ASSERT_EQ(hxtest::runProgram(HX_HXCLD_ROOTED, {root, "-s"}, &out, &err, 60000, {},
                                 {{"HXCLD_KIOSK_SETTINGS_PATH", settings}}),
              0)
        << err.toStdString();
    // Checked before the reader runs, so a daemon that exits with 0 but writes nothing is told
    // apart from a reader that fails.
    ASSERT_TRUE(QFile::exists(settings));

    // The reader is given the executable's folder, not the settings path. It has to find
    // custom/settings.json next to MacOS by itself, which ties its idea of the bundle layout to
    // the path given to the daemon.
    UiSettingsReader::setExecutableDirectoryForTest(portaltest::tempPath("Kiosk.app/Contents/MacOS"));
    const std::optional<UiSettingsModel> model = UiSettingsReader::getUiSettingsFromFile();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->applicationName, "Office Self Service");
    EXPECT_EQ(model->logoFileName, "office.png");
    // QColor::name() writes lower-case digits, hence toUpper() before comparing with the policy's
    // spelling.
    EXPECT_EQ(model->primaryColor.name(QColor::HexRgb).toUpper(), "#1E88E5");
    EXPECT_TRUE(model->useColorTrayIcon);
    QFile logo(UiSettingsReader::getLogoFilePath());
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(logo.readAll(), QByteArray::fromHex("89504e470d0a1a0a"));
    UiSettingsReader::setExecutableDirectoryForTest(QString());
}

} // namespace
