#include "core/inventory/LoggedOnUsers.h"

#include "UtmpFixture.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakeDirectoryServices.h"
#include "support/FakePlatformServices.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using HX::LoggedOnUsers;

TEST(ConsoleLogins, OnlyUserProcessesOnTheConsoleExceptTheSetupAssistant)
{
    ASSERT_TRUE(hxtest::writeLoginRecords({
        {"jane", "console"},
        {"bob", "ttys000"},              // a terminal
        {"carol", "console", LOGIN_PROCESS},
        {"_mbsetupuser", "console"},     // the setup assistant
        {"dave", "console"},
        {"eve", "consoles"},             // the line must match exactly
        {"jane", "console"},             // logged in twice
        {"frank", "ttys001", USER_PROCESS, "10.0.0.2"}, // screen sharing or ssh
    }));
    EXPECT_EQ(LoggedOnUsers::getLogins(),
              (QStringList{QStringLiteral("jane"), QStringLiteral("dave"), QStringLiteral("jane")}));
    EXPECT_EQ(LoggedOnUsers::loggedOnGUIUsers(), LoggedOnUsers::getLogins());
}

TEST(ConsoleLogins, NoDatabaseMeansNobody)
{
    EXPECT_TRUE(LoggedOnUsers::getLogins().isEmpty());
}

TEST(ConsoleLogins, CurrentUsersAreTraced)
{
    ASSERT_TRUE(hxtest::writeLoginRecords({{"jane", "console"}, {"dave", "console"}}));
    hxtest::LogFile log(TRACE);
    LoggedOnUsers::loggedOnGUIUsers();
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("TRACE [loggedOnGUIUsers] current logged on users jane, dave")});
}

TEST(GuiLoginChanges, FirstCallWithSomebodyIsAChangeThenNot)
{
    hxtest::LogFile log(DEBUG);
    ASSERT_TRUE(hxtest::writeLoginRecords({{"jane", "console"}}));
    EXPECT_TRUE(LoggedOnUsers::guiLoginsChanged());
    EXPECT_FALSE(LoggedOnUsers::guiLoginsChanged());
    ASSERT_TRUE(hxtest::writeLoginRecords({{"jane", "console"}, {"dave", "console"}}));
    EXPECT_TRUE(LoggedOnUsers::guiLoginsChanged());
    EXPECT_EQ(log.containing(QStringLiteral("Logged in users changed")),
              (QStringList{QStringLiteral("DEBUG [setGuiLogins] Logged in users changed to 1 user(s) list: jane"),
                           QStringLiteral("DEBUG [setGuiLogins] Logged in users changed to 2 user(s) list: jane, dave")}));
}

TEST(GuiLoginChanges, NobodyAtStartIsNoChange)
{
    EXPECT_FALSE(LoggedOnUsers::guiLoginsChanged());
    EXPECT_FALSE(LoggedOnUsers::setGuiLogins({}));
}

TEST(GuiLoginChanges, OrderAndCaseCount)
{
    const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_TRUE(LoggedOnUsers::setGuiLogins(ab));
    EXPECT_FALSE(LoggedOnUsers::setGuiLogins(ab));
    EXPECT_TRUE(LoggedOnUsers::setGuiLogins({QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(LoggedOnUsers::setGuiLogins({QStringLiteral("B"), QStringLiteral("a")}));
    EXPECT_TRUE(LoggedOnUsers::setGuiLogins({}));
}

TEST(ActiveUsers, ConsoleUserAndDirectoryUser)
{
    hxtest::FakePlatformServices platform;
    hxtest::FakeDirectoryServices directory;
    hxtest::FakeAccountDatabase accounts;
    directory.addUser(QStringLiteral("local"), 501, 20);
    directory.addUser(QStringLiteral("second"), 1001, 1001);
    directory.addUser(QStringLiteral("network"), 1001, 20);
    directory.addUser(QStringLiteral("lowdirectory"), 700, 20);
    accounts.addUser(QStringLiteral("local"), 501, 20);
    accounts.addUser(QStringLiteral("second"), 1001, 1001);
    accounts.addUser(QStringLiteral("network"), 1001, 20);
    accounts.addUser(QStringLiteral("lowdirectory"), 700, 20);
    accounts.markDirectoryUser(QStringLiteral("network"));
    accounts.markDirectoryUser(QStringLiteral("lowdirectory"));
    const struct {
        const char* console;
        const char* active;
        const char* ldap;
    } rows[] = {
        {"local", "local", ""},
        {"second", "second", ""}, // a second local user, numbered above 1000 as Debian does
        {"network", "network", "network"},
        {"lowdirectory", "lowdirectory", "lowdirectory"}, // a directory account with a low number
        {"unknown", "unknown", ""},
        {"loginwindow", "", ""},
        {"LoginWindow", "LoginWindow", ""},
        {"", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.console);
        platform.setConsoleUserName(QString::fromLatin1(row.console));
        EXPECT_EQ(LoggedOnUsers::activeUser(), QString::fromLatin1(row.active));
        EXPECT_EQ(LoggedOnUsers::activeLDAPUser(), QString::fromLatin1(row.ldap));
    }
}

TEST(ActiveUsers, CurrentUserIsThisProcesssUser)
{
    hxtest::FakeAccountDatabase accounts;
    accounts.addUser(QStringLiteral("someone-else"), unsigned(::geteuid()) + 1, 20);
    accounts.addUser(QStringLiteral("hx-tester"), unsigned(::geteuid()), 20);
    EXPECT_EQ(LoggedOnUsers::currentUser(), QStringLiteral("hx-tester"));
}

} // namespace
