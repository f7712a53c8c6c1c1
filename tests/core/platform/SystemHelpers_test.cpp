#include "core/platform/SystemHelpers.h"
#include "support/FakePlatformServices.h"
#include "support/FakeProcessLauncher.h"

#include <gtest/gtest.h>

namespace {

TEST(SystemHelpersTest, ShellScriptOutput)
{
    HX::ProcessLauncher::allowInTests(QStringLiteral("/bin/sh"));
    const struct {
        const char* command;
        QString output;
    } rows[] = {
        {"printf 'gr\\303\\274n'", QString::fromUtf8("gr\xc3\xbcn")},
        {"echo out; echo err >&2; exit 4", QStringLiteral("out\n")},
        {"exit 0", QString()},
        {"printf 'a\\r\\nb\\r'", QStringLiteral("a\r\nb\r")}, // carriage returns kept
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.command);
        EXPECT_EQ(HX::executeShellScript(QString::fromUtf8(r.command)), r.output);
    }
}

TEST(SystemHelpersTest, ShellScriptRunsThroughTheProcessRunner)
{
    hxtest::FakeProcessLauncher fake;
    fake.setResult(QStringLiteral("/bin/sh"), hxtest::FakeProcessLauncher::exited("answer\n"));
    EXPECT_EQ(HX::executeShellScript(QStringLiteral("defaults read -g AppleLocale")), QStringLiteral("answer\n"));
    fake.setResult(QStringLiteral("/bin/sh"), hxtest::FakeProcessLauncher::timedOut("partial"));
    EXPECT_EQ(HX::executeShellScript(QStringLiteral("sleep 60")), QString()) << "not finished in time";

    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].arguments, (QList<QString>{QStringLiteral("-c"), QStringLiteral("defaults read -g AppleLocale")}));
    EXPECT_EQ(calls[0].timeoutMs, 5000);
}

TEST(SystemHelpersTest, ShellScriptThatRunsTooLongGivesNothing)
{
    HX::ProcessLauncher::allowInTests(QStringLiteral("/bin/sh"));
    EXPECT_EQ(HX::executeShellScript(QStringLiteral("echo early; exec sleep 30")), QString());
}

TEST(SystemHelpersTest, DefaultsLocaleIsEmptyInUnitTests)
{
    hxtest::FakePlatformServices fake;
    fake.setLocaleName(QStringLiteral("de_CH@rg=chzzzz"));
    EXPECT_EQ(HX::defaultsLocale(), QString());
    EXPECT_TRUE(HX::defaultsLanguages().isEmpty());
}

TEST(SystemHelpersTest, DefaultsLocaleOutsideTestsFromTheServicesAnswer)
{
    const std::pair<const char*, const char*> rows[] = {
        {"de_CH@rg=chzzzz", "de_CH"},
        {"  fr_FR\n", "fr_FR"},
        {"ja_JP@calendar=japanese@x", "ja_JP"},
        {"@currency=EUR", ""},
        {"", ""},
    };
    for (const auto& [answer, expected] : rows) {
        hxtest::FakePlatformServices fake;
        fake.setLocaleName(QString::fromUtf8(answer));
        EXPECT_EQ(HX::defaultsLocaleFrom(fake), QString::fromUtf8(expected)) << answer;
    }
}

TEST(SystemHelpersTest, DefaultsLanguagesOutsideTestsAreTrimmedAndUnquoted)
{
    hxtest::FakePlatformServices fake;
    fake.setPreferredLanguages({QStringLiteral(" \"en-US\" "), QStringLiteral("de"), QString(), QStringLiteral("\"\""),
                                QStringLiteral("zh-Hant-TW")});
    EXPECT_EQ(HX::defaultsLanguagesFrom(fake),
              (QStringList{QStringLiteral("en-US"), QStringLiteral("de"), QStringLiteral("zh-Hant-TW")}));
}

} // namespace
