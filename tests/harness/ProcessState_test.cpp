// The reset between tests puts the rooms' hook sets back to the daemon's wiring: a test of one
// room that emptied a set and never put it back leaves the next test the daemon's hooks.
#include "support/ProcessState.h"

#include "QtClient/fileset/ScriptPlaceholders.h"
#include "QtClient/settings/SettingsHooks.h"

#include <gtest/gtest.h>

namespace {

TEST(ProcessState, ResetPutsBackTheRoomHooksATestEmptied)
{
    const HX::SettingsHooks daemonSettings = HX::installSettingsHooks({});
    const HX::ScriptPlaceholders daemonPlaceholders = HX::installScriptPlaceholders({});
    ASSERT_NE(daemonSettings.computerNameChanged, nullptr);
    ASSERT_EQ(HX::installSettingsHooks({}).computerNameChanged, nullptr);

    hxtest::resetProcessState();

    const HX::SettingsHooks afterReset = HX::installSettingsHooks(daemonSettings);
    EXPECT_EQ(afterReset.computerNameChanged, daemonSettings.computerNameChanged);
    const HX::ScriptPlaceholders placeholders = HX::installScriptPlaceholders(daemonPlaceholders);
    ASSERT_NE(daemonPlaceholders.replace, nullptr);
    EXPECT_EQ(placeholders.note, daemonPlaceholders.note);
    EXPECT_EQ(placeholders.replace, daemonPlaceholders.replace);
}

} // namespace
