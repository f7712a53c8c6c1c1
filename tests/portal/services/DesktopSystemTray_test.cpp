// The menu-bar icon's rules against a recording facility: nothing before branding is known,
// shown and removed with the wanted visibility, the tooltip fixed once shown.
#include "portal/src/services/DesktopSystemTray.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

class RecordingTray : public TrayFacility {
public:
    void setIcon(const QString& asset, bool asTemplate) override { calls << "icon " + asset + (asTemplate ? " template" : " colour"); }
    void setToolTip(const QString& text) override { calls << "tooltip " + text; }
    void destroy() override { calls << "destroy"; }
    void popUpContextMenu() override { calls << "menu"; }
    QStringList calls;
};

UiSettingsModel branding(const QString& name, bool colour = false)
{
    UiSettingsModel settings = defaultUiSettingsData();
    settings.applicationName = name;
    settings.useColorTrayIcon = colour;
    return settings;
}

TEST(DesktopSystemTray, HiddenBeforeBrandingStaysHidden)
{
    RecordingTray facility;
    DesktopSystemTray tray(facility, nullptr);
    tray.setVisible(false);
    tray.setUiSettings(branding("Acme Portal"));
    EXPECT_TRUE(facility.calls.isEmpty());
    EXPECT_FALSE(tray.shown());
}

TEST(DesktopSystemTray, ShownRemovedAndShownAgain)
{
    RecordingTray facility;
    DesktopSystemTray tray(facility, nullptr);
    tray.setUiSettings(branding("Acme Portal"));
    EXPECT_EQ(facility.calls, (QStringList{"icon assets/images/tray-icon-macos.png template", "tooltip Acme Portal"}));

    facility.calls.clear();
    tray.setVisible(false);
    EXPECT_TRUE(facility.calls.isEmpty());   // removed only after a turn of the event loop
    ASSERT_TRUE(waitUntil([&] { return facility.calls == QStringList{"destroy"}; }));

    facility.calls.clear();
    tray.setVisible(true);
    EXPECT_EQ(facility.calls, (QStringList{"icon assets/images/tray-icon-macos.png template", "tooltip Acme Portal"}));

    // New branding while shown changes neither tooltip nor the template choice.
    facility.calls.clear();
    tray.setUiSettings(branding("Other Name", true));
    EXPECT_TRUE(facility.calls.isEmpty());

    // A right press pops up the menu; hiding and showing at once never removes the icon.
    Q_EMIT facility.rightButtonPressed();
    EXPECT_EQ(facility.calls, QStringList{"menu"});
    facility.calls.clear();
    tray.setVisible(false);
    tray.setVisible(true);
    EXPECT_FALSE(waitUntil([&] { return facility.calls.contains("destroy"); }, 100));
    EXPECT_TRUE(tray.shown());
}

TEST(DesktopSystemTray, ColourIconWhenTheBrandingAsks)
{
    RecordingTray facility;
    DesktopSystemTray tray(facility, nullptr);
    tray.setUiSettings(branding("Acme", true));
    ASSERT_FALSE(facility.calls.isEmpty());
    EXPECT_EQ(facility.calls.first(), "icon assets/images/tray-icon-macos.png colour");
}

} // namespace
