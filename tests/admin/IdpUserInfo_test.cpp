#include "admin/IdpUserInfo.h"
#include "core/foundation/JsonHelpers.h"

#include <gtest/gtest.h>

TEST(IdpUserInfo, SevenColumnsWithTheirKeys)
{
    const QList<HeaderLabel>& labels = IdpUserInfo::jsonModelHeaderLabels();
    const QList<HeaderLabel> expected{
        {"Name", "name", ""},           {"UserName", "short_name", ""}, {"EMail", "email", ""},
        {"First Name", "first_name", ""}, {"Last Name", "last_name", ""}, {"Full Name", "full_name", ""},
        {"", "accounts", ""},
    };
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(&labels, &IdpUserInfo::jsonModelHeaderLabels()) << "built once";

    const struct {
        const char* key;
        int index;
    } rows[] = {{"name", 0}, {"email", 2}, {"accounts", 6}, {"full_name", 5}, {"Email", -1}, {"", -1}, {"name ", -1}};
    for (const auto& row : rows)
        EXPECT_EQ(IdpUserInfo::indexOfColumn(QString::fromLatin1(row.key)), row.index) << row.key;
}

TEST(IdpUserInfo, RowsHoldTheValuesInColumnOrder)
{
    const IdpUserInfo onlyEmail = IdpUserInfo::fromVariant(QVariantMap{{"email", "a@example.org"}});
    const QVariantList row = onlyEmail.toJsonModelItem().toList();
    ASSERT_EQ(row.size(), 7);
    for (int i : {0, 1, 3, 4, 5})
        EXPECT_FALSE(row[i].isValid()) << i;
    EXPECT_EQ(row[2], QVariant("a@example.org"));
    EXPECT_EQ(row[6], QVariant(QVariantList()));

    const IdpUserInfo withAccounts = IdpUserInfo::fromVariant(jsonParse(R"({"accounts": [3, "x", null]})"));
    EXPECT_EQ(jsonSerialize(withAccounts.toJsonModelItem().toList().last()), QByteArray(R"([3,"x",null])"));

    EXPECT_TRUE(IdpUserInfo::fromVariant(QStringLiteral("not a map")).toVariant().isEmpty());
}

TEST(IdpUserInfo, ModelOfAListKeepsItsOrder)
{
    const JsonObjectList<IdpUserInfo> users =
        JsonObjectList<IdpUserInfo>::fromVariant(jsonParse(R"([{"name": "b"}, {"name": "a"}])").toList());
    const QVariantList model = toJsonModel(users);
    ASSERT_EQ(model.size(), 2);
    EXPECT_EQ(model[0].toList().first(), QVariant("b"));
    EXPECT_EQ(model[1].toList().first(), QVariant("a"));
    EXPECT_TRUE(toJsonModel({}).isEmpty());
}
