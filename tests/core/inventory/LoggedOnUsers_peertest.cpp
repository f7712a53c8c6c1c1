// Login records written with the C library's utmpx calls, read as who(1) reads them.

#include "core/inventory/LoggedOnUsers.h"

#include "UtmpFixture.h"
#include "support/Peer.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<QByteArray, QByteArray>> whoSays(const QString& file)
{
    QByteArray out;
    EXPECT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/who"), {file}, &out), 0);
    std::vector<std::pair<QByteArray, QByteArray>> logins;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            logins.emplace_back(fields.at(0), fields.at(1));
    }
    return logins;
}

TEST(LoginRecordsPeer, SameAsWho)
{
    ASSERT_TRUE(hxtest::writeLoginRecords({
        {"jane", "console"},
        {"bob", "pts/3", USER_PROCESS, "10.0.0.2"},
        {"carol", "tty2", LOGIN_PROCESS},
        {"dave", "tty3", DEAD_PROCESS},
        {"_mbsetupuser", "console"},
        {"averyveryverylongname", "console"},
        {"jane", "console"},
    }));
    const auto ours = HX::Utilities::getLoginsAndTty();
    EXPECT_EQ(ours, whoSays(hxtest::loginDatabasePath()));
    EXPECT_EQ(ours.size(), 5u);
    EXPECT_EQ(HX::LoggedOnUsers::getLogins(),
              (QStringList{QStringLiteral("jane"), QStringLiteral("averyveryverylongname"), QStringLiteral("jane")}));
}

} // namespace
