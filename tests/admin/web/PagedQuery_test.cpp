// One page request of an inventory query as the query string the inventory service receives,
// and one page of results as it reads from the service's reply.

#include "admin/web/PagedQueryResult.h"
#include "admin/web/PagedQueryString.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

// Each row is rendered from a fresh object and compared as a whole string, so the question mark,
// the separators and the order offset, limit, sort are checked together with the encoding. A new
// part placed between existing ones would change these texts.
TEST(PagedQueryString, RendersEachSettingAsAnEncodedPart)
{
    const struct {
        const char* name;
        // A function rather than stored values, because the rows mix plain fields with setters
        // that have rules of their own.
        std::function<void(PagedQueryString&)> set;
        const char* expected;
    } cases[] = {
        {"default sends nothing", [](PagedQueryString&) {}, ""},
        {"limit 0 is sent", [](PagedQueryString& p) { p.limit = 0; }, "?limit=0"},
        {"negative offset is not sent", [](PagedQueryString& p) { p.offset = -3; }, ""},
        {"range and descending sort",
         [](PagedQueryString& p) {
             // The direction is not set here, so this row also fixes the default: descending,
             // written as a minus before the column. The ascending row has no sign.
             p.offset = 40;
             p.limit = 20;
             p.sortColumn = "Client.name";
         },
         "?offset=40&limit=20&sort=-Client.name"},
        {"ascending sort", [](PagedQueryString& p) { p.sortColumn = "Client.name"; p.ascending = true; },
         "?sort=Client.name"},
        {"search without columns sends no search",
         [](PagedQueryString& p) { p.searchString = "mac"; }, ""},
        {"search with columns",
         [](PagedQueryString& p) {
             // The space has to become %20 and the ampersand %26, or the text would end at "a b".
             // Each column gets a parameter of its own, in list order.
             p.searchString = "a b&c";
             p.searchColumns = QStringList{"Client.name", "Client.serial"};
         },
         "?search=a%20b%26c&search_column=Client.name&search_column=Client.serial"},
        {"attributes in name order, a list expanded, a string list sent as its (empty) text",
         [](PagedQueryString& p) {
             // Set as z, add_client_id, names, flag, but sent sorted by name. The QVariantList
             // gives one z for each element, while QVariant turns a QStringList into text only
             // when it holds exactly one string, so two strings leave "names=".
             p.setAdditionalAttribute("z", QVariantList{11, 12});
             p.setAdditionalAttribute("add_client_id", 1);
             p.setAdditionalAttribute("names", QStringList{"x", "y"});
             p.setAdditionalAttribute("flag", true);
         },
         "?add_client_id=1&flag=true&names=&z=11&z=12"},
        {"column filter carries its inner equals sign encoded",
         [](PagedQueryString& p) { p.setColumnSetFilter("os", QStringList{"a b"}); },
         "?field_filter=os%3Da%20b"},
        // Texts an administrator types cannot add or end a parameter: every name and value is
        // encoded, the sort column and search columns included.
        {"sort column with query characters",
         [](PagedQueryString& p) { p.sortColumn = "Client.name&limit=1#x"; p.ascending = true; },
         "?sort=Client.name%26limit%3D1%23x"},
        {"search column with query characters",
         [](PagedQueryString& p) {
             // Unencoded, the column name would split at its ampersand and the server would read
             // an offset of 9 that nobody set.
             p.searchString = "x";
             p.searchColumns = QStringList{"a&offset=9"};
         },
         "?search=x&search_column=a%26offset%3D9"},
        {"attribute name with query characters",
         [](PagedQueryString& p) { p.setAdditionalAttribute("a=b&c", "v%"); }, "?a%3Db%26c=v%25"},
        {"unicode value as UTF-8", [](PagedQueryString& p) { p.setAdditionalAttribute("n", QString::fromUtf8("é")); },
         "?n=%C3%A9"},
    };
    for (const auto& c : cases) {
        PagedQueryString page;
        c.set(page);
        const QString rendered = page.toHttpQueryString();
        EXPECT_EQ(rendered.toStdString(), c.expected) << c.name;
        // A null and an empty QString both convert to "", so the comparison above cannot tell them
        // apart. With nothing to send the result has to be null.
        if (*c.expected == '\0') {
            EXPECT_TRUE(rendered.isNull()) << c.name;
        }
    }
}

// Qt's own query parser, as a server would split it, sees exactly the parameters set.
TEST(PagedQueryString, ServerSideSplitGivesBackTheTexts)
{
    PagedQueryString page;
    // The text holds the characters that mean something inside a query string: percent, ampersand,
    // equals sign, hash and plus.
    page.searchString = QString::fromUtf8("50% off & more=yes #1 +");
    page.searchColumns = QStringList{"Client.name"};
    page.setColumnSetFilter("os", QStringList{"mac=os", "x&y"});
    // mid(1) drops the leading question mark, which QUrlQuery would otherwise take as part of the
    // first name.
    const QUrlQuery query(page.toHttpQueryString().mid(1));
    EXPECT_EQ(query.queryItemValue("search", QUrl::FullyDecoded), page.searchString);
    // Each filter value is a field_filter of its own with the column in front. The equals sign and
    // ampersand inside the values come back unchanged.
    EXPECT_EQ(query.allQueryItemValues("field_filter", QUrl::FullyDecoded), (QStringList{"os=mac=os", "os=x&y"}));
    // Four is one search, one search_column and two field_filter. An ampersand left unencoded
    // would raise the number.
    EXPECT_EQ(query.queryItems().size(), 4);
}

TEST(PagedQueryString, NullAttributeAndEmptyFilterRemove)
{
    PagedQueryString page;
    page.setAdditionalAttribute("a", 1);
    // The name is already present, so the null value has to take the entry out, not overwrite it
    // with a null.
    page.setAdditionalAttribute("a", QVariant());
    EXPECT_TRUE(page.additionalAttributes.isEmpty());
    // A null QString arrives as a variant of string type, which is a different case from the
    // untyped QVariant() above.
    page.setAdditionalAttribute("b", QString());
    EXPECT_TRUE(page.additionalAttributes.isEmpty());
    page.setColumnSetFilter("os", QStringList{"x"});
    page.setColumnSetFilter("os", QStringList{});
    EXPECT_TRUE(page.columnSetFilters.isEmpty());
}

// Two pages that differ only in search text, search columns or attributes compare equal, so ==
// cannot be used to notice a changed search.
TEST(PagedQueryString, EqualityLeavesOutSearchAndAttributes)
{
    PagedQueryString a;
    a.offset = 10;
    a.limit = 5;
    a.sortColumn = "C.c";
    PagedQueryString b = a;
    b.searchString = "other";
    b.searchColumns = QStringList{"x"};
    b.setAdditionalAttribute("add_client_id", 1);
    EXPECT_TRUE(a == b);
    b.ascending = true;
    EXPECT_FALSE(a == b);
    // Makes b equal to a again. Otherwise the direction would already make them differ and the
    // filter check would prove nothing.
    b = a;
    b.setColumnSetFilter("os", QStringList{"mac"});
    EXPECT_FALSE(a == b);
}

TEST(PagedQueryResult, ReadsTheReplyAndWritesAllKeys)
{
    const QVariantMap reply = QJsonDocument::fromJson(R"({"total_results":120,"filter_results":30,"offset":20,
        "values":[{"a":1},{"a":2}],"version":4,"generic_data":{"k":"v"}})").object().toVariantMap();
    const PagedQueryResult page = PagedQueryResult::fromVariant(reply);
    EXPECT_EQ(page.totalResults, 120);
    EXPECT_EQ(page.filterResults, 30);
    EXPECT_EQ(page.offset, 20);
    EXPECT_EQ(page.values.size(), 2);
    EXPECT_EQ(page.version, 4);
    EXPECT_EQ(page.genericData.value("k"), "v");
    // Both maps go through QJsonObject, so an int on one side and a double on the other still
    // compare equal as JSON numbers.
    EXPECT_EQ(QJsonObject::fromVariantMap(page.toVariant()), QJsonObject::fromVariantMap(reply));

    // A reply without any keys reads as version 0, while a result that was never read has -1,
    // which keeps the two apart. Writing still gives all six keys.
    const PagedQueryResult bare = PagedQueryResult::fromVariant({});
    EXPECT_EQ(bare.version, 0);
    EXPECT_EQ(bare.toVariant().size(), 6);
    EXPECT_EQ(PagedQueryResult().version, -1);
}
