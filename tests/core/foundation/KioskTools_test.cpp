// The portal's category lists: the default list, the lookup by name, the validity check of a
// received list; and the JSON form of FilesetSyncState.
#include "core/foundation/KioskTools.h"

#include "support/ProtocEncode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One category in short form. A parent of 0 marks a top-level category.
struct Row {
    quint32 id;
    quint32 parent;
    const char* name;
};

// Keeps the order of the rows and checks nothing, so invalid lists can be built too. All three
// fields are set explicitly, even to 0 or an empty name, and so count as present.
gpb_kiosk::KioskCategoryResponse categories(const std::vector<Row>& rows)
{
    gpb_kiosk::KioskCategoryResponse response;
    for (const Row& row : rows) {
        auto* category = response.add_categories();
        category->set_id(row.id);
        category->set_parent_id(row.parent);
        category->set_name(row.name);
    }
    return response;
}

TEST(KioskTools, TheDefaultListIsTheEightTopLevelCategories)
{
    QByteArray expected;
    QString error;
    ASSERT_TRUE(hxtest::protocEncode(
        QStringLiteral("halvex/hx_gpb/KioskProtocol.proto"), QStringLiteral("gpb_kiosk.KioskCategoryResponse"),
        "categories { id: 1001 parent_id: 0 name: \"Applications\" } categories { id: 1002 parent_id: 0 name: \"Utilities\" } "
        "categories { id: 1003 parent_id: 0 name: \"Scripts\" } categories { id: 1004 parent_id: 0 name: \"Policies\" } "
        "categories { id: 1005 parent_id: 0 name: \"Profiles\" } categories { id: 1006 parent_id: 0 name: \"OS Updates\" } "
        "categories { id: 1007 parent_id: 0 name: \"Media\" } categories { id: 1008 parent_id: 0 name: \"Documents\" }",
        &expected, &error))
        << qPrintable(error);
    const gpb_kiosk::KioskCategoryResponse response = KioskTools::defaultCategoryResponse();
    // Equal bytes also fix the order of the categories and require parent_id to be present with
    // the value 0, not merely unset.
    EXPECT_EQ(QByteArray::fromStdString(response.SerializeAsString()), expected);
    EXPECT_TRUE(KioskTools::kioskCategoryResponseIsValid(response));
    EXPECT_EQ(KioskTools::findFirstCategoryWithName(KIOSK_PACKAGE_UPDATES, response), 0u) << "not in the list";
}

TEST(KioskTools, FindsTheFirstCategoryOfAName)
{
    // Two categories share the name "Media" and the one listed first wins, so the answer is 3. The
    // comparison is exact in case and blanks. A null QString matches the category with the empty
    // name and gives 7, while 0 is the answer for no match.
    const gpb_kiosk::KioskCategoryResponse response =
        categories({{7, 0, ""}, {3, 0, "Media"}, {4, 0, "Media"}, {9, 0, "Éditions"}});
    const struct {
        QString name;
        quint32 id;
    } rows[] = {
        {QStringLiteral("Media"), 3},
        {QStringLiteral("media"), 0},
        {QStringLiteral("Media "), 0},
        {QStringLiteral("Éditions"), 9},
        {QString(), 7},
        {QStringLiteral("Nothing"), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KioskTools::findFirstCategoryWithName(row.name, response), row.id) << qPrintable(row.name);
    EXPECT_EQ(KioskTools::findFirstCategoryWithName(QStringLiteral("media"), KioskTools::defaultCategoryResponse()), 0u);
}

TEST(KioskTools, ValidityOfAReceivedList)
{
    // A list is valid when each parent chain reaches 0 within the list and no id occurs twice.
    // Order doesn't matter: 4, 3, 2, 1 names children before their parents and passes. In the
    // cycle above a chain, 9 leads to 1, 2, 3 and back to 1, so a walk that only watched for its
    // own starting id would never end.
    const struct {
        const char* name;
        std::vector<Row> rows;
        bool valid;
    } rows[] = {
        {"empty", {}, true},
        {"top level only", {{1, 0, "a"}, {2, 0, "b"}}, true},
        {"a chain ending at a top-level category", {{4, 3, "d"}, {3, 2, "c"}, {2, 1, "b"}, {1, 0, "a"}}, true},
        {"its own parent", {{5, 5, "a"}}, false},
        {"two naming each other", {{1, 2, "a"}, {2, 1, "b"}}, false},
        {"a cycle above a chain", {{9, 1, "x"}, {1, 2, "a"}, {2, 3, "b"}, {3, 1, "c"}}, false},
        {"a parent not in the list", {{1, 8, "a"}}, false},
        {"a parent not in a longer list", {{1, 0, "a"}, {2, 1, "b"}, {3, 6, "c"}}, false},
        {"the same id twice at top level", {{1, 0, "a"}, {1, 0, "b"}}, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(KioskTools::kioskCategoryResponseIsValid(categories(row.rows)), row.valid) << row.name;

    // A category without its required fields.
    for (int missing = 0; missing < 3; ++missing) {
        // Built anew in each round so that exactly one field is missing from a category that is
        // otherwise valid. A cleared parent_id differs from a parent_id of 0.
        gpb_kiosk::KioskCategoryResponse response = categories({{1, 0, "a"}});
        auto* category = response.mutable_categories(0);
        if (missing == 0)
            category->clear_id();
        else if (missing == 1)
            category->clear_parent_id();
        else
            category->clear_name();
        EXPECT_FALSE(KioskTools::kioskCategoryResponseIsValid(response)) << "missing field " << missing;
    }
}

TEST(FilesetSyncState, JsonForm)
{
    FilesetSyncState state;
    state.status = -3;
    state.retryCount = 12;
    // The members come out in alphabetical order, not in the order in which they were set.
    EXPECT_EQ(state.toJson(), QByteArray(R"({"retryCount":12,"status":-3})"));

    // Two kinds of bad input give different results. In a readable object, a missing member or one
    // that isn't a number becomes 0, and the string "2" isn't converted. Text that gives no object
    // at all yields status 4 with no retries.
    const struct {
        const char* name;
        QByteArray json;
        qint32 status;
        qint32 retries;
    } rows[] = {
        {"both", R"({"status":2,"retryCount":5})", 2, 5},
        {"written by toJson", R"({"retryCount":12,"status":-3})", -3, 12},
        {"missing members", "{}", 0, 0},
        {"not numbers", R"({"status":"2","retryCount":null})", 0, 0},
        {"not an object", "[1,2]", 4, 0},
        {"empty", "", 4, 0},
        {"unparsable", "{\"status\":", 4, 0},
    };
    for (const auto& row : rows) {
        const FilesetSyncState read = FilesetSyncState::fromJson(row.json);
        EXPECT_EQ(read.status, row.status) << row.name;
        EXPECT_EQ(read.retryCount, row.retries) << row.name;
    }
}

} // namespace
