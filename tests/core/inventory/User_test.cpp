/*
 * Checks how a user record is built from directory data, how attribute queries merge several
 * records, and how control codes are stripped from text. The directory tests fill a fake directory
 * service and then look names up; the fake is not passed to the lookup, so it has to stay alive
 * while the lookup runs. The log tests open their capture just before the calls they watch, so the
 * messages they read come from those calls.
 */
#include "core/inventory/User.h"

#include "core/inventory/DirServiceHelper.h"
#include "support/FakeDirectoryServices.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

const QString kUsers = QStringLiteral("dsRecTypeStandard:Users");
const QString kName = QStringLiteral("dsAttrTypeStandard:RecordName");
const QString kUid = QStringLiteral("dsAttrTypeStandard:UniqueID");

TEST(DirectoryUser, LocalUserWithIdsNameAndAdminMembership)
{
    hxtest::FakeDirectoryServices directory;
    directory.addRecord(kUsers, QStringLiteral("jane"),
                        {{kName, {QStringLiteral("jane"), QStringLiteral("jdoe")}},
                         {kUid, {QStringLiteral("501")}},
                         {QStringLiteral("dsAttrTypeStandard:PrimaryGroupID"), {QStringLiteral("20")}},
                         {QStringLiteral("dsAttrTypeStandard:RealName"), {QStringLiteral("Jane Doe")}},
                         {QStringLiteral("dsAttrTypeStandard:Picture"), {QStringLiteral("/Library/User Pictures/x.tif")}},
                         {QStringLiteral("dsAttrTypeNative:sAMAccountName"), {QStringLiteral("JDOE")}}});
    directory.addGroup(QStringLiteral("admin"), {QStringLiteral("root"), QStringLiteral("jane")});

    const User user = User::initWithUsername(QStringLiteral("jane"));
    EXPECT_EQ(user.name, QStringLiteral("jane")) << "the first value counts";
    EXPECT_EQ(user.realName, QStringLiteral("Jane Doe"));
    EXPECT_EQ(user.picture, QStringLiteral("/Library/User Pictures/x.tif"));
    EXPECT_EQ(user.samAccountName, QStringLiteral("JDOE"));
    EXPECT_EQ(user.uid, 501);
    EXPECT_EQ(user.gid, 20);
    EXPECT_TRUE(user.isAdmin);
    EXPECT_EQ(user.description(),
              QStringLiteral("Name:jane\nDisplayName:Jane Doe\nsAMAccountName:JDOE\nUID, GID: 501, 20\nAdmin=1"));
}

TEST(DirectoryUser, DescriptionKeepsMarkersInNamesAsText)
{
    hxtest::FakeDirectoryServices directory;
    // Both names hold QString::arg markers. If the description were filled by chained arg() calls,
    // the %1 inside m%1 would count as the next free marker and be replaced with the full name, so
    // the values have to go in without being scanned again.
    directory.addUser(QStringLiteral("m%1"), 510, 20, QStringLiteral("%3 %2 and %4"));
    const User user = User::initWithUsername(QStringLiteral("m%1"));
    EXPECT_EQ(user.description(),
              QStringLiteral("Name:m%1\nDisplayName:%3 %2 and %4\nsAMAccountName:\nUID, GID: 510, 20\nAdmin=0"));
}

// A match on full names would make bob an administrator, since his is root, and carol too, since
// the list holds Carol Smith; a case-blind match would let dave in through Dave.
TEST(DirectoryUser, AdminMembershipIsByShortNameOnly)
{
    hxtest::FakeDirectoryServices directory;
    directory.addUser(QStringLiteral("bob"), 502, 20, QStringLiteral("root"));
    directory.addUser(QStringLiteral("carol"), 503, 20, QStringLiteral("Carol Smith"));
    directory.addUser(QStringLiteral("dave"), 504, 20);
    directory.addGroup(QStringLiteral("admin"), {QStringLiteral("root"), QStringLiteral("Carol Smith"), QStringLiteral("Dave")});

    const struct {
        const char* name;
        bool admin;
    } rows[] = {
        {"bob", false},   // a full name that equals an administrator's short name
        {"carol", false}, // a full name in the membership list
        {"dave", false},  // names compare case-sensitively
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(User::initWithUsername(QString::fromLatin1(row.name)).isAdmin, row.admin);
    }
}

TEST(DirectoryUser, UnknownUnreachableOrBrokenGivesTheEmptyRecord)
{
    hxtest::FakeDirectoryServices directory;
    // The group also lists an empty member. An unknown user keeps an empty name, so a plain search
    // of the list for that name would find this entry and report an administrator.
    directory.addGroup(QStringLiteral("admin"), {QStringLiteral("ghost"), QString()});
    // 4294967297 is 2 to the power 32 plus 1: cut down to 32 bits it would read as 1, so the
    // expected 0 tells a rejected value from a truncated one. Likewise 20x would give 20 if
    // parsing stopped at the first non-digit.
    directory.addRecord(kUsers, QStringLiteral("odd"),
                        {{kName, {QStringLiteral("odd")}},
                         {kUid, {QStringLiteral("4294967297")}},
                         {QStringLiteral("dsAttrTypeStandard:PrimaryGroupID"), {QStringLiteral("20x")}}});

    const User unknown = User::initWithUsername(QStringLiteral("ghost"));
    EXPECT_EQ(unknown.name, QString());
    EXPECT_EQ(unknown.realName, QString());
    EXPECT_EQ(unknown.uid, 0);
    EXPECT_EQ(unknown.gid, 0);
    EXPECT_FALSE(unknown.isAdmin) << "an empty record name is nobody's membership";

    const User odd = User::initWithUsername(QStringLiteral("odd"));
    EXPECT_EQ(odd.uid, 0) << "does not fit 32 bits";
    EXPECT_EQ(odd.gid, 0) << "not a decimal integer";

    directory.setAvailable(false);
    EXPECT_EQ(User::initWithUsername(QStringLiteral("odd")).name, QString());
    // Reachable again, so that the next lookup meets the failing state alone.
    directory.setAvailable(true);
    directory.setFailing(true);
    EXPECT_EQ(User::initWithUsername(QStringLiteral("odd")).name, QString());
}

TEST(DirectoryUser, CreationIsTracedWithTheDescription)
{
    hxtest::FakeDirectoryServices directory;
    directory.addUser(QStringLiteral("jane"), 501, 20);
    hxtest::LogFile log(TRACE);
    User::initWithUsername(QStringLiteral("jane"));
    const QStringList lines = log.messages();
    // Stops the test before at() is given an index that does not exist. More than two lines are
    // fine: the description spans several, and the second one ends after its first part,
    // Name:jane.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("TRACE creating a user"));
    EXPECT_EQ(lines.at(1), QStringLiteral("TRACE finished creating user, Name:jane"));
}

TEST(DirServiceHelperQuery, ValuesOfSeveralRecordsFollowEachOtherInRequestedOrder)
{
    hxtest::FakeDirectoryServices directory;
    directory.addRecord(kUsers, QStringLiteral("x"), {{kName, {QStringLiteral("x")}}, {kUid, {QStringLiteral("1")}}});
    // A second record under the same name puts x2 behind x, while its empty UniqueID list adds
    // nothing and leaves 1 as the sole value. An attribute found in neither record gets no entry
    // at all, not an empty list.
    directory.addRecord(kUsers, QStringLiteral("x"), {{kName, {QStringLiteral("x2")}}, {kUid, {}}});
    DirServiceHelper helper;
    const QHash<QString, QStringList> data
        = helper.attributeDataForNodeOfType(kUsers, QStringLiteral("x"), {kUid, kName, QStringLiteral("nothing")});
    EXPECT_EQ(data.value(kName), (QStringList{QStringLiteral("x"), QStringLiteral("x2")}));
    EXPECT_EQ(data.value(kUid), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(data.contains(QStringLiteral("nothing")));
}

TEST(ControlCodes, C0AndDeleteGoEverythingElseStays)
{
    // The NUL row passes a length of 7 (a, CR, LF, b, NUL, c, 0x1F) because fromUtf16 would
    // otherwise stop at the NUL. U+0085 is a control code too, but a C1 one, so it has to survive.
    const struct {
        const char* name;
        QString input;
        QString output;
    } rows[] = {
        {"tab inside", QStringLiteral("jane\tdoe"), QStringLiteral("janedoe")},
        {"line ends and NUL", QString::fromUtf16(u"a\r\nb\u0000c\u001f", 7), QStringLiteral("abc")},
        {"DEL", QString::fromUtf16(u"x\u007fy"), QStringLiteral("xy")},
        {"C1 and non-ASCII stay", QString::fromUtf16(u"\u0085\u00e9\u4e2d"), QString::fromUtf16(u"\u0085\u00e9\u4e2d")},
        {"plain", QStringLiteral("jane doe"), QStringLiteral("jane doe")},
        {"empty", QString(), QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(deleteControlCodes(row.input), row.output);
    }
}

TEST(ControlCodes, OnlyAChangeIsLogged)
{
    hxtest::LogFile log(DEBUG);
    deleteControlCodes(QStringLiteral("plain"));
    EXPECT_TRUE(log.messages().isEmpty());
    deleteControlCodes(QStringLiteral("ja\tne"));
    EXPECT_EQ(log.messages(),
              QStringList{QStringLiteral("DEBUG [deleteControlCodes] stripped control codes, result string: jane")});
}

} // namespace
