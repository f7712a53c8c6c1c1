// The shell's two rules from outside facts: the portal's language from the device's locale,
// and the window's size from the display's.
#include "portal/src/utils/LocaleResolution.h"
#include "portal/src/utils/WindowOptions.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleResolution, RegionalVariantsOfThePortalsLanguagesAndEverythingElseEnglish)
{
    // The region plays no part: fr_CH gives "fr". A language the portal lacks, no locale and the C
    // locale all fall back to "en".
    const struct {
        std::optional<QLocale> device;
        const char* expected;
    } rows[] = {
        {QLocale("fr_CH"), "fr"},
        {QLocale("de_AT"), "de"},
        {QLocale("en_GB"), "en"},
        {QLocale("it_IT"), "en"},
        {std::nullopt, "en"},
        {QLocale::c(), "en"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.device ? row.device->bcp47Name().toStdString() : "none");
        EXPECT_EQ(resolvePortalLocale(row.device), row.expected);
    }
}

TEST(WindowOptions, SizeFromTheDisplay)
{
    // The size is chosen as a whole, not clamped side by side. 1440x900 holds the preferred
    // 1280x682, so that is used. 2560x600 is too low for it, so the display's own size is taken,
    // even though it is wider than 1280. 1000x700 is narrower than the minimum width, so the
    // result is 1024x600 and not 1024x700.
    const struct {
        std::optional<QSize> display;
        QSize expected;
    } rows[] = {
        {QSize(1440, 900), QSize(1280, 682)},
        {QSize(1280, 800), QSize(1280, 682)},
        {QSize(1280, 682), QSize(1280, 682)},
        {QSize(1152, 648), QSize(1152, 648)},
        {QSize(1000, 700), QSize(1024, 600)},
        {QSize(2560, 600), QSize(2560, 600)},
        {std::nullopt, QSize(1024, 600)},
    };
    for (const auto& row : rows) {
        const WindowOptions options = getDefaultWindowOptions(row.display, defaultUiSettingsData());
        EXPECT_EQ(options.size, row.expected);
        EXPECT_EQ(options.minimumSize, QSize(1024, 600));
        EXPECT_TRUE(options.skipTaskbar);
        EXPECT_EQ(options.title, "Halvex Kiosk");
    }
}

TEST(WindowOptions, UnknownDisplayIsLogged)
{
    // The capture must exist before the call, since the message is written during it. The returned
    // options do not matter here.
    portaltest::LogCapture log;
    getDefaultWindowOptions(std::nullopt, defaultUiSettingsData());
    EXPECT_TRUE(log.contains("[main]Could not determine screen size, defaulting to 1024.0x600.0: "));
}

} // namespace
