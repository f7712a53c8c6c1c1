// The directory's users and groups on Linux, checked against getent.

#include "core/inventory/DirServiceHelper.h"
#include "core/inventory/User.h"

#include "support/Peer.h"

#include <gtest/gtest.h>

namespace {

// Splits each line at its colons and keeps empty fields, so positions stay fixed: 7 fields for a
// user, 4 for a group. If getent fails, the test is marked as failed and goes on with what was
// printed.
QList<QStringList> getent(const QString& database)
{
    QByteArray out;
    EXPECT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/getent"), {database}, &out), 0);
    QList<QStringList> entries;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            entries.append(QString::fromUtf8(line).split(QLatin1Char(':')));
    return entries;
}

TEST(DirectoryUsersPeer, EveryUserAsGetentHasIt)
{
    const QList<QStringList> users = getent(QStringLiteral("passwd"));
    ASSERT_FALSE(users.isEmpty());
    const QList<QStringList> groups = getent(QStringLiteral("group"));
    // Stays empty on a machine without an admin group, and then no user may be an administrator.
    // Only listed members count here, not users who have it as primary group.
    QStringList admins;
    for (const QStringList& group : groups)
        if (group.value(0) == QLatin1String("admin"))
            admins = group.value(3).split(QLatin1Char(','), Qt::SkipEmptyParts);

    for (const QStringList& entry : users) {
        // value() returns an empty string for a missing field, so the size is settled first.
        ASSERT_EQ(entry.size(), 7);
        SCOPED_TRACE(entry.value(0).toStdString());
        const User user = User::initWithUsername(entry.value(0));
        EXPECT_EQ(user.name, entry.value(0));
        // Parsed as 64 bits and then narrowed, so an id of 4294967294 is expected as -2.
        EXPECT_EQ(user.uid, int32_t(entry.value(2).toLongLong()));
        EXPECT_EQ(user.gid, int32_t(entry.value(3).toLongLong()));
        // Only the part before the first comma is the name: "Ann,Room 1" gives "Ann".
        EXPECT_EQ(user.realName, entry.value(4).section(QLatin1Char(','), 0, 0));
        EXPECT_EQ(user.isAdmin, admins.contains(entry.value(0)));
    }
}

TEST(DirectoryUsersPeer, EveryGroupAsGetentHasIt)
{
    const QList<QStringList> groups = getent(QStringLiteral("group"));
    ASSERT_FALSE(groups.isEmpty());
    DirServiceHelper helper;
    for (const QStringList& entry : groups) {
        ASSERT_EQ(entry.size(), 4);
        SCOPED_TRACE(entry.value(0).toStdString());
        const QHash<QString, QStringList> data = helper.attributeDataForNodeOfType(
            QStringLiteral("dsRecTypeStandard:Groups"), entry.value(0),
            {QStringLiteral("dsAttrTypeStandard:RecordName"), QStringLiteral("dsAttrTypeStandard:PrimaryGroupID"),
             QStringLiteral("dsAttrTypeStandard:GroupMembership")});
        EXPECT_EQ(data.value(QStringLiteral("dsAttrTypeStandard:RecordName")), QStringList{entry.value(0)});
        EXPECT_EQ(data.value(QStringLiteral("dsAttrTypeStandard:PrimaryGroupID")), QStringList{entry.value(2)});
        // Skipping empty parts makes a group without members an empty list, not a list holding one
        // empty string.
        EXPECT_EQ(data.value(QStringLiteral("dsAttrTypeStandard:GroupMembership")),
                  entry.value(3).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
}

TEST(DirectoryUsersPeer, NameNoDatabaseKnows)
{
    QByteArray out;
    // Makes sure the name is really unknown here before the lookup is judged.
    ASSERT_NE(hxtest::runProgram(QStringLiteral("/usr/bin/getent"), {QStringLiteral("passwd"), QStringLiteral("hx-no-such-user")}, &out), 0);
    const User user = User::initWithUsername(QStringLiteral("hx-no-such-user"));
    EXPECT_EQ(user.name, QString());
    // Zero is also root's id, so the empty name is what marks a failed lookup.
    EXPECT_EQ(user.uid, 0);
    EXPECT_FALSE(user.isAdmin);
    EXPECT_EQ(User::initWithUsername(QString()).name, QString());
}

} // namespace
