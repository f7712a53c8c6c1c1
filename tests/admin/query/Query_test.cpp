// The inventory query model: the query document it writes and reads, the validity of its
// conditions against the component schema and the field-type operator table, and the return
// fields handed to listeners.

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/query/Query.h"
#include "admin/query/QueryGroup.h"
#include "model/ComponentClass.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. Text that does not
// parse records a failure and yields an empty map, so the calling test goes on with no data.
QVariantMap jsonMap(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return doc.object().toVariantMap();
}

// The name is relative to the testdata directory, whose path is fixed at build time by
// HX_TEST_SOURCE_DIR. A file that cannot be opened reads as empty text, which then fails a second
// time in jsonMap.
QVariantMap fixture(const char* name)
{
    QFile file(QStringLiteral(HX_TEST_SOURCE_DIR "/admin/query/testdata/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return jsonMap(file.readAll());
}

// The schema is set through a static call, so it belongs to the process and outlasts the test that
// loaded it. A test that judges conditions or expands fields loads it first instead of relying on
// an earlier test.
void loadSchema()
{
    ComponentClass::setAllFromVariant(fixture("query_schema.json"));
}

// Static like the schema. Conditions need both tables, since the operator table decides which
// operators and blank qualifiers a column's type accepts.
void loadOperators()
{
    ComponentFieldTypeOperators::buildAllFromVariant(fixture("field_types.json"));
}

// The map as JSON text, for comparisons that show the difference.
std::string json(const QVariantMap& map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact).toStdString();
}

// Leaves the negation and the unit at their defaults. The qualifier may be a text, a number, a
// list or an invalid variant, and the validity table below uses each of these.
Expression condition(const QString& component, const QString& column, const QString& op, const QVariant& qualifier)
{
    Expression e;
    e.component = component;
    e.column = column;
    e.op = op;
    e.qualifier = qualifier;
    return e;
}

} // namespace

// --- The query document --------------------------------------------------------------------------

TEST(QueryDocument, DefaultQueryWritesNothingButIdAndVersionInTheSavedForm)
{
    const Query query;
    // The two written forms differ: toVariant leaves out id and version, while toVariantQA adds
    // them even at their defaults. 4294967295 is the largest unsigned 32-bit value.
    EXPECT_TRUE(query.toVariant().isEmpty());
    EXPECT_EQ(json(query.toVariantQA()), R"({"id":4294967295,"version":-1})");
    EXPECT_FALSE(query.isValid());
    Query withField = query;
    // One return field is enough to make the query valid, with no criteria set.
    withField.fields.push_back(QueryReturnField("Client", "name"));
    EXPECT_TRUE(withField.isValid());
}

TEST(QueryDocument, SavedQueryReadsAndWritesBackTheSameDocument)
{
    loadSchema();
    loadOperators();
    // The document holds values that a plain truth test would lose: group 0, favorite false and a
    // null qualifier. It also nests an "or" list inside the "and" list, so the round trip covers
    // both levels.
    const QVariantMap document = jsonMap(R"({
        "name": "Low memory", "group": 0, "favorite": false,
        "dashboard_group_by_field": "Client.name", "dashboard_count_field": "Client.ram",
        "main_component": "Client", "options": {"include_archived_clients": true},
        "criteria": {"logic": "and", "expressions": [
            {"component": "Client", "column": "ram", "operator": "lt", "qualifier": 8, "unit": "GB"},
            {"logic": "or", "expressions": [
                {"component": "Client", "column": "name", "operator": "in", "qualifier": ["a", "b"], "not": true},
                {"component": "MacClient", "column": "name", "operator": "eq", "qualifier": null}]}]},
        "fields": [{"component": "Client", "column": "name", "display_name": "Computer"},
                   {"component": "Client", "column": "*"}],
        "id": 12, "version": 3})");

    const Query query = Query::fromVariant(document);
    EXPECT_EQ(query.id, 12u);
    EXPECT_EQ(query.version, 3);
    // The optional tells a stored 0 or false from a missing key. Both must hold a value here, or
    // they would vanish when the query is written back.
    ASSERT_TRUE(query.group.has_value());
    EXPECT_EQ(*query.group, 0u);
    ASSERT_TRUE(query.favorite.has_value());
    EXPECT_FALSE(*query.favorite);
    EXPECT_TRUE(query.isValid());
    // expressions() flattens the tree into its conditions in document order: ram, then the two
    // names of the inner list. Index 1 is therefore the negated "in" condition.
    ASSERT_EQ(query.criteria.expressions().size(), 3);
    EXPECT_EQ(query.criteria.expressions()[1].qualifier, QVariant(QVariantList{"a", "b"}));
    EXPECT_TRUE(query.criteria.expressions()[1].isNot);

    // Read through JSON so that numbers compare by value.
    const QVariantMap written = jsonMap(QJsonDocument(QJsonObject::fromVariantMap(query.toVariantQA())).toJson());
    // Both sides pass through json(), whose objects keep their keys sorted, so the order of keys
    // in the document above does not matter.
    EXPECT_EQ(json(written), json(document));
    QVariantMap inMemory = document;
    // toVariant carries neither id nor version, so they are taken out of the expected document
    // before comparing.
    inMemory.remove("id");
    inMemory.remove("version");
    EXPECT_EQ(json(query.toVariant()), json(inMemory));
}

TEST(QueryDocument, ConditionWritesOnlyWhatIsSet)
{
    Expression e;
    // An empty text counts as set and is written, whereas the component and operator, never
    // assigned, are null and left out. The qualifier is written even when it holds nothing.
    e.column = "";
    EXPECT_EQ(json(e.toVariant()), R"({"column":"","qualifier":null})");
    e.isNot = true;
    e.unit = "GB";
    EXPECT_EQ(json(e.toVariant()), R"({"column":"","not":true,"qualifier":null,"unit":"GB"})");
    // A missing "not" reads as false and a missing qualifier as an invalid variant, so neither key
    // is required in the input.
    EXPECT_FALSE(Expression::fromVariant(jsonMap(R"({"column":"x"})")).isNot);
    EXPECT_FALSE(Expression::fromVariant(jsonMap(R"({"column":"x"})")).qualifier.isValid());
}

TEST(QueryDocument, InvalidOrEmptyCriteriaAreLeftOutAndGroupOnlyWhenPresent)
{
    loadSchema();
    loadOperators();
    // An empty list node: the query is valid through its return field, no "criteria" written.
    Query empty = Query::fromVariant(jsonMap(R"({"criteria":{"logic":"and","expressions":[]},
                                                 "fields":[{"component":"Client","column":"name"}]})"));
    EXPECT_EQ(empty.criteria.kind, ExpressionOrExpressionList::List);
    EXPECT_TRUE(empty.criteria.isEmpty());
    EXPECT_FALSE(empty.criteria.isValid());
    // Empty criteria do not spoil the query although the node itself is invalid. Only criteria
    // that hold a condition are held against it, as the unknown column below shows.
    EXPECT_TRUE(empty.isValid());
    EXPECT_FALSE(empty.toVariant().contains("criteria"));
    EXPECT_FALSE(empty.toVariant().contains("group"));

    // A condition on a column the schema lacks: the query is invalid and the rest is written.
    Query unknown = Query::fromVariant(jsonMap(R"({"name":"q","criteria":{"component":"Client","column":"nope",
        "operator":"eq","qualifier":"x"},"fields":[{"component":"Client","column":"name"}]})"));
    EXPECT_FALSE(unknown.isValid());
    EXPECT_EQ(json(unknown.toVariant()), R"({"fields":[{"column":"name","component":"Client"}],"name":"q"})");

    // A kind-0 node writes an empty list object.
    EXPECT_EQ(json(ExpressionOrExpressionList().toVariant().toMap()), R"({"expressions":[],"logic":""})");
}

TEST(QueryDocument, GroupWritesOnlyANonEmptyName)
{
    QueryGroup group;
    group.id = 4;
    // The id is never written, so a group with id 4 and no name gives an empty map. Reading does
    // take the id, with 0 when the key is missing.
    EXPECT_TRUE(group.toVariant().isEmpty());
    group.name = "Reports";
    EXPECT_EQ(json(group.toVariant()), R"({"name":"Reports"})");
    const QueryGroup read = QueryGroup::fromVariant(jsonMap(R"({"id":7,"name":"X"})"));
    EXPECT_EQ(read.id, 7u);
    EXPECT_EQ(QueryGroup::fromVariant({}).id, 0u);
}

TEST(QueryDocument, IncludeArchivedClientsOption)
{
    Query query;
    query.setIncludeArchivedClientOption(true);
    EXPECT_EQ(json(query.toVariant()), R"({"options":{"include_archived_clients":true}})");
    // Switching the option off removes it together with the enclosing "options" object, so a query
    // with the option off writes the same document as one that never had it.
    query.setIncludeArchivedClientOption(false);
    EXPECT_TRUE(query.toVariant().isEmpty());
}

// --- Condition validity --------------------------------------------------------------------------

TEST(QueryConditionValidity, RulesByFieldTypeOperatorAndQualifier)
{
    loadSchema();
    loadOperators();
    // The operators are the keys of the operator table, not display words. "eq" and "ne" are the
    // is and isnot keys, which accept a blank qualifier; "contains", "lt" and "in" do not. Zero is
    // a value and not a blank, and one blank element spoils a whole list. MacClient reaches "name"
    // through its base component.
    const struct {
        const char* name;
        Expression e;
        bool valid;
    } cases[] = {
        {"empty operator", condition("Client", "name", "", "x"), false},
        {"unknown component", condition("Nope", "name", "contains", "x"), false},
        {"unknown column", condition("Client", "nope", "contains", "x"), false},
        {"column of the base component", condition("MacClient", "name", "contains", "x"), true},
        {"own column of the derived component", condition("MacClient", "sip", "eq", true), true},
        {"text qualifier", condition("Client", "name", "contains", "x"), true},
        {"empty text is blank", condition("Client", "name", "contains", ""), false},
        {"is-key with a blank qualifier", condition("Client", "name", "eq", ""), true},
        {"isnot-key with no qualifier", condition("Client", "name", "ne", QVariant()), true},
        {"in with a list", condition("Client", "name", "in", QVariantList{"a", "b"}), true},
        {"in with an empty list", condition("Client", "name", "in", QVariantList{}), false},
        {"in with a blank element", condition("Client", "name", "in", QVariantList{"a", ""}), false},
        {"int with a null qualifier", condition("Client", "ram", "lt", QVariant()), false},
        {"int with zero", condition("Client", "ram", "lt", 0), true},
        {"ip address", condition("Client", "ip_address", "contains", "10.0.0.1"), true},
        {"ip subnet with in_subnet", condition("Client", "ip_address", "in_subnet", "10.0.0.0/8"), true},
        {"ip subnet with another operator", condition("Client", "ip_address", "contains", "10.0.0.0/8"), false},
        {"ip subnet with the is-key", condition("Client", "ip_address", "eq", "10.0.0.0/8"), true},
        {"ip out of range", condition("Client", "ip_address", "in_subnet", "10.0.0.300"), false},
        {"ip list qualifier", condition("Client", "ip_address", "in_subnet", QVariantList{"10.0.0.1"}), false},
        {"ip blank with the isnot-key", condition("Client", "ip_address", "ne", ""), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.e.isValid(), c.valid) << c.name;
}

TEST(QueryConditionValidity, ListNeedsALogicWordAnEntryAndEveryEntryValid)
{
    loadSchema();
    loadOperators();
    const Expression good = condition("Client", "name", "contains", "x");
    const Expression bad = condition("Client", "nope", "contains", "x");
    // Wraps a single condition in a list. The condition is good in both lines, so only the empty
    // logic word makes the second list invalid.
    EXPECT_TRUE(ExpressionList::createListFromExpression(good, "and").isValid());
    EXPECT_FALSE(ExpressionList::createListFromExpression(good, "").isValid());
    ExpressionList mixed = ExpressionList::createListFromExpression(good, "or");
    // Appending does not filter: the bad condition is kept and counted in the size, and it alone
    // makes the list invalid.
    mixed.appendExpression(ExpressionOrExpressionList(bad));
    EXPECT_EQ(mixed.size(), 2);
    EXPECT_FALSE(mixed.isValid());
    EXPECT_FALSE(ExpressionOrExpressionList().isValid());
    EXPECT_TRUE(ExpressionOrExpressionList().isEmpty());
}

// A saved query fetched before the schema and the operator table arrive keeps its conditions;
// they are judged once the tables are there, and the document writes them back whole.
TEST(QueryConditionValidity, ConditionsReadBeforeTheTablesAreKeptAndJudgedLater)
{
    const QVariantMap document = jsonMap(R"({"criteria":{"logic":"and","expressions":[
        {"component":"Client","column":"name","operator":"contains","qualifier":"mac"},
        {"component":"Client","column":"ram","operator":"eq","qualifier":null}]},
        "fields":[{"component":"Client","column":"name"}]})");
    // Empty maps clear the tables that earlier tests in the same process may have loaded. Without
    // this the query would not be read in the state the test is about.
    ComponentClass::setAllFromVariant({});
    ComponentFieldTypeOperators::buildAllFromVariant({});
    const Query early = Query::fromVariant(document);
    ASSERT_EQ(early.criteria.expressions().size(), 2);
    EXPECT_FALSE(early.isValid());

    loadSchema();
    // The blank qualifier is only valid through the "is" key of the operator table.
    EXPECT_FALSE(early.isValid());
    loadOperators();
    // The query is const and was not read again, so its validity is worked out on each call from
    // the tables loaded at that moment.
    EXPECT_TRUE(early.isValid());
    // Comes after both loads because toVariant leaves out criteria that are invalid at the time of
    // writing.
    EXPECT_EQ(json(early.toVariant()), json(document));

    // An empty criteria object is no condition at all.
    EXPECT_TRUE(Query::fromVariant(jsonMap(R"({"criteria":{}})")).criteria.isEmpty());
}

// --- Return fields -------------------------------------------------------------------------------

TEST(QueryReturnFields, AllColumnsExpandWithoutRelationsAndMissingNamesComeFromTheSchema)
{
    loadSchema();
    Query query;
    // "*" on MacClient becomes four fields: its own sip first, then name, ram and ip_address
    // listed under the base component Client. A named field without a display name takes the
    // schema's ("ram" gives "Memory"), a given one stays ("Mine"), and a component the schema
    // lacks ends up with an empty component name.
    query.fields = {QueryReturnField("MacClient", "*"), QueryReturnField("Client", "ram"),
                    QueryReturnField("Client", "name", "Mine"), QueryReturnField("Gone", "x")};
    const QueryReturnFieldList extended = query.returnFieldsExtended();
    QStringList seen;
    // The marker separates a null display name from an empty one, which would otherwise look alike
    // in the joined text.
    for (const QueryReturnField& f : extended)
        seen << f.component + "." + f.column + "|" + (f.displayName.isNull() ? "<null>" : f.displayName);
    EXPECT_EQ(seen.join(", ").toStdString(),
              "MacClient.sip|<null>, Client.name|<null>, Client.ram|<null>, Client.ip_address|<null>, "
              "Client.ram|Memory, Client.name|Mine, .x|<null>");
    EXPECT_EQ(query.fields.size(), 4u); // the query itself is unchanged
}

TEST(QueryReturnFields, EqualityIgnoresTheDisplayName)
{
    // Fields are the same when component and column match, so two fields that differ in display
    // name alone compare equal.
    EXPECT_EQ(QueryReturnField("Client", "name", "A"), QueryReturnField("Client", "name", "B"));
    EXPECT_FALSE(QueryReturnField("Client", "name") == QueryReturnField("Client", "ram"));
    EXPECT_EQ(json(QueryReturnField("C", "c").toVariant().toMap()), R"({"column":"c","component":"C"})");
}
