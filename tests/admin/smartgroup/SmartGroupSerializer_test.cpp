// Stored forms of smart groups: fixtures written from the document and stream layouts, read and
// written back; refused and corrupt input.
#include "admin/HashTaggedJsonQuery.h"
#include "admin/smartgroup/BinaryExpressionSerializer.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/JsonExpressionSerializer.h"
#include "admin/smartgroup/LogicalRule.h"

#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <memory>

namespace {

// A missing fixture is recorded as a failure and gives empty bytes, which the reader then refuses,
// so a null rule in the calling test may only be a follow-up of this one.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(HX_TEST_SOURCE_DIR "/admin/smartgroup/testdata/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Takes ownership of the raw pointer the factory returns; null means the bytes were refused. The
// false is the fast evaluation flag, which the legacy stream test passes as true.
std::unique_ptr<Rule> read(const QByteArray& bytes)
{
    return std::unique_ptr<Rule>(Rule::constructFromByteArray(bytes, false));
}

// Null for a null pointer as well as for a rule of another kind, so one check on the result covers
// a refused input and a wrong root.
const LogicalRule* asLogical(const Rule* rule)
{
    return dynamic_cast<const LogicalRule*>(rule);
}

// The result does not share ownership: it stays valid only while the tree that holds the rule is
// alive. Callers keep the root in a local variable for that reason.
const ExpressionRule* asExpression(const QSharedPointer<Rule>& rule)
{
    return dynamic_cast<const ExpressionRule*>(rule.data());
}

// Legacy stream pieces, for the corrupt-input table.
QByteArray u32(quint32 v)
{
    // The stream is big-endian: u32(10) gives the bytes 00 00 00 0A.
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}
QByteArray u16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}
// Builds a string as QDataStream stores it: length in bytes, not characters, then UTF-16 in
// big-endian order. For "x" that is 00 00 00 02 00 78.
QByteArray qs(const QString& text)
{
    QByteArray data(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // utf16() gives the host's byte order; swapping each pair turns the little-endian form into
    // the big-endian one the stream needs.
    for (qsizetype i = 0; i < data.size(); i += 2)
        std::swap(data[i], data[i + 1]);
    return u32(quint32(data.size())) + data;
}
// The order of the pieces is the order the reader consumes them in. expression(0, 0,
// textVariant("x"), 1) is client_name, string, "x", is. The numbers go in unchecked, so a case can
// plant an unknown field 10 or operator 9.
QByteArray expression(quint16 field, quint16 dataType, const QByteArray& variant, quint32 op)
{
    return qs("ExpressionRule") + u16(field) + u16(dataType) + variant + u32(op);
}
// 10 is the QMetaType id of QString. The text follows the id directly, with no null-flag byte
// between them.
QByteArray textVariant(const QString& text)
{
    return u32(10) + qs(text);
}
// The count is given apart from the children so that the two can disagree: a count of 5 with a
// single child makes the reader run off the end. The operator comes after the children, so a rule
// cut short inside them never reaches it.
QByteArray logical(const QByteArray& children, quint32 count, quint32 op)
{
    return qs("LogicalRule") + u32(count) + children + u32(op);
}

// The criteria text is pasted in as it is, which lets a case pass "[1]" or "{}" in place of a
// proper rule. Type and version are fixed here, so cases about those two write out the whole
// document.
QByteArray document(const QByteArray& criteria)
{
    return R"({"type":"smart_group","version":2,"criteria":)" + criteria + "}";
}

// The number of levels counts logical rules only. The innermost one holds a single expression and
// the loop wraps it levels - 1 times, so nestedJson(1) is one "all" rule and nestedJson(3) has two
// "any" rules around it.
QByteArray nestedJson(int levels)
{
    QByteArray text = R"({"logic":"all","expressions":[{"source":"client_name","data_type":"string","operator":"is","qualifier":"x"}]})";
    for (int i = 1; i < levels; ++i)
        text = R"({"logic":"any","expressions":[)" + text + "]}";
    return document(text);
}

// The stream counterpart of nestedJson, counted the same way: the innermost rule is "all" (1),
// those around it "any" (0).
QByteArray nestedStream(int levels)
{
    QByteArray rule = logical(expression(0, 0, textVariant("x"), 1), 1, 1);
    for (int i = 1; i < levels; ++i)
        rule = logical(rule, 1, 0);
    // The leading zero byte is not a brace, so format detection takes the input as binary.
    return QByteArray(1, '\0') + rule;
}

} // namespace

// Detection goes by the very first byte: an opening brace means JSON, anything else Binary, no
// bytes at all Unknown. Blanks are not skipped, so a JSON document with a space in front goes to
// the binary reader, and the SpaceBeforeBrace case below shows it refused without a FATAL line.
TEST(SmartGroupSerializer, FormatDetectionAndFactory)
{
    EXPECT_EQ(ExpressionSerializer::autoDetectFormat(QByteArray()), ExpressionSerializer::Unknown);
    EXPECT_EQ(ExpressionSerializer::autoDetectFormat("{}"), ExpressionSerializer::Json);
    EXPECT_EQ(ExpressionSerializer::autoDetectFormat(" {}"), ExpressionSerializer::Binary);
    // The factory hands over a new object the caller must delete, hence the unique_ptr. For
    // Unknown it returns null, so a caller that passes on a detected format has to check.
    std::unique_ptr<ExpressionSerializer> json(ExpressionSerializer::createSerializerForFormat(ExpressionSerializer::Json));
    std::unique_ptr<ExpressionSerializer> binary(
        ExpressionSerializer::createSerializerForFormat(ExpressionSerializer::Binary));
    EXPECT_TRUE(dynamic_cast<JsonExpressionSerializer*>(json.get()));
    EXPECT_TRUE(dynamic_cast<BinaryExpressionSerializer*>(binary.get()));
    EXPECT_EQ(ExpressionSerializer::createSerializerForFormat(ExpressionSerializer::Unknown), nullptr);
}

// The comparison is on bytes, so the fixtures have to keep the exact key order and spacing the
// writer produces. Reformatting one, or letting an editor add a final newline, fails the test
// though the JSON still means the same.
TEST(SmartGroupSerializer, JsonFixturesComeBackByteForByte)
{
    for (const char* name : {"ios_ipad.json", "every_field.json", "nested.json"}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = fixture(name);
        const auto rule = read(bytes);
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->storeToByteArray(), bytes);
        const QVariantMap map = rule->storeToJson();
        EXPECT_EQ(map.value("type"), QVariant(QStringLiteral("smart_group")));
        // The type is checked apart from the value because toInt() would also accept a double or a
        // text "2".
        EXPECT_EQ(map.value("version").typeId(), QMetaType::Int);
        EXPECT_EQ(map.value("version").toInt(), 2);
        EXPECT_EQ(map.value("criteria").typeId(), QMetaType::QJsonObject);
    }
}

TEST(SmartGroupSerializer, JsonValuesAreDecodedByFieldKind)
{
    const auto rule = read(fixture("every_field.json"));
    const LogicalRule* root = asLogical(rule.get());
    ASSERT_TRUE(root);
    // ASSERT stops the test here if the count is off, before child() is called with indexes up to
    // 11.
    ASSERT_EQ(root->children().size(), 13);
    EXPECT_EQ(root->logicalOperator()->type(), LogicalOperator::Any);
    // Options are stored by name and held by id.
    EXPECT_EQ(asExpression(root->child(2))->value(), QVariant(int('W')));
    EXPECT_EQ(asExpression(root->child(8))->value(), QVariant(4));
    // LDAP fields keep the data type they were stored with.
    EXPECT_EQ(asExpression(root->child(5))->field()->dataType().type(), ExpressionDataType::LdapGroupSpecifierRecursive);
    EXPECT_EQ(asExpression(root->child(7))->field()->dataType().type(),
              ExpressionDataType::LdapGroupSpecifierNonRecursive);
    EXPECT_EQ(asExpression(root->child(7))->value(), QVariant(QStringLiteral("cn=labs,ou=groups")));
    // A JSON array arrives as a QVariantList, even when all its elements are texts.
    EXPECT_EQ(asExpression(root->child(11))->value(), QVariant(QVariantList{"a", "b"}));
    EXPECT_EQ(asExpression(root->child(11))->expressionOperator()->type(), ExpressionOperator::NotIn);

    // The nested logical rules of a stored tree survive reading.
    const auto nested = read(fixture("nested.json"));
    const LogicalRule* outer = asLogical(nested.get());
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->children().size(), 2);
    const LogicalRule* inner = asLogical(outer->child(1).data());
    ASSERT_TRUE(inner);
    // Reading also sets the link back from each nested rule to the one holding it.
    EXPECT_EQ(inner->parent(), outer);
    EXPECT_EQ(inner->logicalOperator()->type(), LogicalOperator::All);
    ASSERT_EQ(inner->children().size(), 3);
    EXPECT_TRUE(asLogical(inner->child(1).data()));
    // A logical rule without children is kept as a child, not dropped.
    EXPECT_TRUE(asLogical(inner->child(2).data())->children().isEmpty());
}

TEST(SmartGroupSerializer, InventoryRuleIsTaggedWithTheHashOfItsQueryText)
{
    const QByteArray bytes = fixture("inventory.json");
    // The hash covers the compact text of the query, so this constant has to match the fixture
    // byte for byte. The check below it catches the two drifting apart, which would otherwise show
    // up only as an unexplained hash mismatch.
    const QByteArray queryText = R"({"criteria":{"column":"name","component":"Client","operator":"begins","qualifier":"lab"},"fields":[{"column":"id","component":"Client"}],"name":"Lab machines"})";
    ASSERT_TRUE(bytes.contains(queryText));
    const auto rule = read(bytes);
    ASSERT_TRUE(asLogical(rule.get()));
    const ExpressionRule* inventory = asExpression(asLogical(rule.get())->child(0));
    ASSERT_TRUE(inventory);
    const QVariantMap value = inventory->value().toMap();
    // Computed here and not written as a literal, because qHash does not promise the same number
    // across Qt versions or platforms. Seed 0 has to match the one used by the reader.
    const quint64 expected = quint64(qHash(queryText, 0));
    EXPECT_EQ(value.value("hash").toULongLong(), expected);
    EXPECT_EQ(HashTaggedJsonQuery(value).hash(), expected);
    EXPECT_EQ(value.value("name"), QVariant(QStringLiteral("Lab machines")));

    // Written back with its hash, then read again: the old hash is part of the new text.
    const QByteArray written = rule->storeToByteArray();
    EXPECT_TRUE(written.contains(R"("hash":)"));
    const auto again = read(written);
    ASSERT_TRUE(again);
    const quint64 second = asExpression(asLogical(again.get())->child(0))->value().toMap().value("hash").toULongLong();
    // A saved and reloaded query therefore has a different hash although its criteria are
    // unchanged, so the hash cannot be used to recognise a query across a save.
    EXPECT_NE(second, expected);
}

TEST(SmartGroupSerializer, LegacyStreamsReadAndSaveAsJson)
{
    struct Row {
        const char* stream;
        const char* json;
    };
    for (const Row& row : {Row{"legacy_one_child.bin", "legacy_one_child.json"},
                           Row{"legacy_nested.bin", "legacy_nested.json"}}) {
        SCOPED_TRACE(row.stream);
        // Calls the factory directly to pass true, which must show up again in fastEvaluation().
        const auto rule = std::unique_ptr<Rule>(Rule::constructFromByteArray(fixture(row.stream), true));
        ASSERT_TRUE(rule);
        EXPECT_TRUE(rule->fastEvaluation());
        // Saving yields JSON whatever format the rule was read from, so a legacy group changes
        // format on its first save.
        EXPECT_EQ(rule->storeToByteArray(), fixture(row.json));
    }
}

TEST(SmartGroupSerializer, LegacyValuesAreTakenAsRead)
{
    const auto rule = read(fixture("legacy_values.bin"));
    const LogicalRule* root = asLogical(rule.get());
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children().size(), 5);
    // A string list from a stream stays a QStringList, whereas the JSON reader gives a
    // QVariantList. Code using the values has to cope with both.
    EXPECT_EQ(asExpression(root->child(0))->value(), QVariant(QStringList{"a", "b"}));
    // 87 is the character code of 'W', the id that the JSON test expects after looking up an
    // option name.
    EXPECT_EQ(asExpression(root->child(1))->value(), QVariant(87u));
    const QVariantMap query = asExpression(root->child(2))->value().toMap();
    EXPECT_EQ(query, (QVariantMap{{"name", "Macs"}, {"limit", 5}}));
    // Only JSON reading adds the hash tag; a query from a legacy stream has none.
    EXPECT_FALSE(query.contains("hash"));
    // The elements keep their own types, an int, a bool and a text, within one list.
    EXPECT_EQ(asExpression(root->child(3))->value(), QVariant(QVariantList{1, true, "x"}));
    EXPECT_EQ(asExpression(root->child(3))->expressionOperator()->type(), ExpressionOperator::NotIn);
    // An expression without a value still stays in the tree, with its field readable.
    EXPECT_FALSE(asExpression(root->child(4))->value().isValid());
    EXPECT_EQ(asExpression(root->child(4))->field()->type(), ExpressionField::ClientSubnet);
}

TEST(SmartGroupSerializer, WritingRefusals)
{
    // Created before the first refusal, so that the messages of all the steps below can be looked
    // up in it.
    hxtest::LogFile log;
    // An expression cannot be the root of a saved group. Both store calls return empty, yet
    // together they leave exactly one line with this message in the log.
    ExpressionRule lone(ExpressionField::ClientName, ExpressionOperator::Is);
    EXPECT_TRUE(lone.storeToByteArray().isEmpty());
    EXPECT_TRUE(lone.storeToJson().isEmpty());
    EXPECT_EQ(log.containing("[serialize] Invalid smart group definition. The smart group lacks a top-level logical "
                             "rule (all/any).")
                  .size(),
              1);

    // The legacy format can be read but no longer written: the serializer returns empty bytes and
    // logs why. This root is used again for the options case below.
    LogicalRule root(LogicalOperator::All);
    EXPECT_TRUE(BinaryExpressionSerializer().serialize(&root).isEmpty());
    EXPECT_EQ(log.containing("[serialize] The smart group legacy binary format is deprecated.").size(), 1);

    // An options value that is no option is saved as the empty name and read back as nothing.
    auto options = QSharedPointer<ExpressionRule>::create(ExpressionField::IOSDeviceType, ExpressionOperator::Is);
    options->setValue(9);
    root.addChild(options);
    const QByteArray written = root.storeToByteArray();
    EXPECT_TRUE(written.contains(R"("qualifier":"")"));
    const auto back = read(written);
    ASSERT_TRUE(asLogical(back.get()));
    EXPECT_FALSE(asExpression(asLogical(back.get())->child(0))->value().isValid());
    // The message comes from reading back, not from saving. The expression itself survives the
    // round trip and loses only its value.
    EXPECT_EQ(log.containing(R"([decodeOptionsValue] Error parsing smart group. Could not find option name "".)").size(),
              1);

    // Deeper than readers accept: not saved at all.
    auto top = QSharedPointer<LogicalRule>::create(LogicalOperator::All);
    // A plain pointer is enough to walk down, since each parent keeps the child it was given after
    // the loop's own shared pointer is gone.
    LogicalRule* level = top.data();
    // With the limit of 64, i runs from 1 to 64 and puts 64 rules below top, 65 levels in all.
    for (int i = 1; i < kMaxRuleNestingDepth + 1; ++i) {
        auto child = QSharedPointer<LogicalRule>::create(LogicalOperator::Any);
        level->addChild(child);
        level = child.data();
    }
    EXPECT_TRUE(top->storeToByteArray().isEmpty());
    EXPECT_EQ(log.containing("nested deeper than 64 levels; the smart group cannot be saved").size(), 1);
    // One level less is saved and read back whole.
    top->setChildren({});
    // The old chain has just been detached from top, so level must not go on pointing at its last
    // rule.
    level = top.data();
    // Now i stops at 63, which makes 64 levels with top, the deepest tree that can be saved.
    for (int i = 1; i < kMaxRuleNestingDepth; ++i) {
        auto child = QSharedPointer<LogicalRule>::create(LogicalOperator::Any);
        level->addChild(child);
        level = child.data();
    }
    const auto deep = read(top->storeToByteArray());
    ASSERT_TRUE(deep);
    // The root counts as level 1 and each step down adds one, so 63 steps give 64. The chain holds
    // logical rules only, which is why the cast result is used unchecked in the loop.
    int depth = 1;
    for (const LogicalRule* r = asLogical(deep.get()); !r->children().isEmpty(); r = asLogical(r->child(0).data()))
        ++depth;
    EXPECT_EQ(depth, kMaxRuleNestingDepth);
}

struct CorruptCase {
    // Becomes part of the gtest test name, so it must be unique and made of letters and digits.
    const char* name;
    QByteArray bytes;
    bool givesRule;
    // Counts the direct children of the root, not the whole tree: a tree 64 levels deep still has
    // 1 here.
    int children; // when a rule results
    // Matched as a part of a log line, so a case may give just the telling piece, such as "format
    // version 3." Use "" for none, never null, because the test reads its first character.
    const char* message; // expected in the log, or empty for no FATAL line
};

// gtest finds this overload through the type's namespace, so it has to stay beside CorruptCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* out)
{
    *out << c.name;
}

class SmartGroupCorruptInput : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(SmartGroupCorruptInput, IsRefusedWithItsMessage)
{
    const CorruptCase& c = GetParam();
    hxtest::LogFile log;
    const auto rule = read(c.bytes);
    EXPECT_EQ(bool(rule), c.givesRule);
    // A rule that should not exist has already been reported by the line above, so its children
    // are not looked at.
    if (rule && c.givesRule) {
        EXPECT_EQ(asLogical(rule.get())->children().size(), c.children);
    }
    const QStringList fatal = log.messages().filter(QRegularExpression("^FATAL "));
    // With a message, exactly one log line must contain it, and other FATAL lines are not checked.
    // Without one, no FATAL line may appear, which holds both for accepted input and for input
    // refused silently, such as empty bytes.
    if (*c.message) {
        EXPECT_EQ(log.containing(QString::fromUtf8(c.message)).size(), 1) << log.messages().join("\n").toStdString();
    } else {
        EXPECT_TRUE(fatal.isEmpty()) << fatal.join("\n").toStdString();
    }
}

// Placed beside a bad element to show that its sibling is kept: in the UnknownSource case one of
// two expressions remains.
const QByteArray kValid = R"({"source":"client_name","data_type":"string","operator":"is","qualifier":"x"})";

// A bad root refuses the group; a bad expression is dropped and the rest kept. In a stream this
// works only while the reader knows where the next piece starts: an unknown field 10 costs one
// expression, but an unreadable variant or an excessive count loses the whole group. Nesting
// differs too: 65 levels of JSON lose just the part beyond the limit, so the root keeps its 1
// child, while 65 levels in a stream give no rule. An unknown option name keeps its expression.
INSTANTIATE_TEST_SUITE_P(
    Table, SmartGroupCorruptInput,
    ::testing::Values(
        CorruptCase{"Empty", QByteArray(), false, 0, ""},
        CorruptCase{"SpaceBeforeBrace", " " + document(R"({"logic":"all"})"), false, 0, ""},
        CorruptCase{"NotJson", "{\"type\":", false, 0, "[deserialize] Could not decode JSON with smart group definition: "},
        CorruptCase{"OtherType", R"({"type":"report","version":2,"criteria":{"logic":"all"}})", false, 0,
                    "[deserialize] The JSON document does not contain a smart group definition."},
        CorruptCase{"Version1", R"({"type":"smart_group","version":1,"criteria":{"logic":"all"}})", false, 0,
                    "[deserialize] Unsupported smart group definition format version 1. The minimum supported "
                    "version is 2 and the current version is 2."},
        CorruptCase{"Version3", R"({"type":"smart_group","version":3,"criteria":{"logic":"all"}})", false, 0,
                    "format version 3."},
        CorruptCase{"VersionAsText", R"({"type":"smart_group","version":"2","criteria":{"logic":"all"}})", false, 0,
                    "format version 0."},
        CorruptCase{"EmptyCriteria", document("{}"), false, 0, "[deserialize] The smart group definition lacks a criteria."},
        CorruptCase{"CriteriaNotObject", document("[1]"), false, 0, "lacks a criteria."},
        CorruptCase{"OnlyLogic", document(R"({"logic":"all"})"), true, 0, ""},
        CorruptCase{"LogicInCapitals", document(R"({"logic":"ALL"})"), false, 0,
                    "[deserializeLogicalRule] Unknown logical operator name: ALL. Invalid logical rule."},
        CorruptCase{"UnknownSource", document(R"({"logic":"any","expressions":[)" + kValid +
                                              R"(,{"source":"nope","data_type":"string","operator":"is"}]})"),
                    true, 1, "[deserializeExpressionRule] Unknown field type: nope. Invalid expression rule."},
        CorruptCase{"UnknownDataType", document(R"({"logic":"any","expressions":[{"source":"client_name","data_type":"text","operator":"is"}]})"),
                    true, 0, "[deserializeExpressionRule] Unknown data type: text. Invalid expression rule."},
        CorruptCase{"UnknownOperator", document(R"({"logic":"any","expressions":[{"source":"client_name","data_type":"string","operator":"like"}]})"),
                    true, 0, "[deserializeExpressionRule] Unknown expression operator name: like. Invalid expression rule."},
        CorruptCase{"DataTypeNotAllowed", document(R"({"logic":"any","expressions":[{"source":"client_ip","data_type":"string","operator":"is"}]})"),
                    true, 0, R"([deserializeExpressionRule] The data type "string" is not allowed for field type "Client IP Address". Invalid expression rule.)"},
        CorruptCase{"UnknownOptionName", document(R"({"logic":"all","expressions":[{"source":"ios_device_type","data_type":"options","operator":"is","qualifier":"IPAD"}]})"),
                    true, 1, R"([decodeOptionsValue] Error parsing smart group. Could not find option name "IPAD". Smart group will be incomplete.)"},
        CorruptCase{"ElementNotObject", document(R"({"logic":"all","expressions":[3,)" + kValid + "]}"), true, 1,
                    "[deserializeExpressionRule] Unknown field type: . Invalid expression rule."},
        CorruptCase{"NestedTooDeep", nestedJson(kMaxRuleNestingDepth + 1), true, 1,
                    "[deserializeLogicalRule] Logical rules are nested deeper than 64 levels. Invalid logical rule."},
        CorruptCase{"NestedAtTheLimit", nestedJson(kMaxRuleNestingDepth), true, 1, ""},
        CorruptCase{"StreamOnlyClassName", QByteArray(1, '\0') + qs("LogicalRule"), false, 0,
                    "[deserializeLogicalRule] End of stream reached before the rule could be constructed."},
        CorruptCase{"StreamUnknownClass", QByteArray(1, '\0') + qs("OrRule") + u32(0) + u32(1), false, 0, ""},
        CorruptCase{"StreamUnknownLogic", QByteArray(1, '\0') + logical(QByteArray(), 0, 7), false, 0,
                    "[deserializeLogicalRule] Unknown logical operator type: 7. Invalid logical rule."},
        CorruptCase{"StreamMoreChildrenThanHeld",
                    QByteArray(1, '\0') + logical(expression(0, 0, textVariant("x"), 1), 5, 1), false, 0,
                    "[deserializeLogicalRule] End of stream reached before the rule could be constructed."},
        CorruptCase{"StreamUnknownField",
                    QByteArray(1, '\0') + logical(expression(10, 0, textVariant("x"), 1), 1, 1), true, 0,
                    "[deserializeExpressionRule] Unknown field type: 10. Invalid expression rule."},
        CorruptCase{"StreamUnknownDataType",
                    QByteArray(1, '\0') + logical(expression(0, 6, textVariant("x"), 1), 1, 1), true, 0,
                    "[deserializeExpressionRule] Unknown data type: 6. Invalid expression rule."},
        CorruptCase{"StreamUnknownOperator",
                    QByteArray(1, '\0') + logical(expression(0, 0, textVariant("x"), 9), 1, 1), true, 0,
                    "[deserializeExpressionRule] Unknown expression operator type: 9. Invalid expression rule."},
        CorruptCase{"StreamDataTypeNotAllowed",
                    QByteArray(1, '\0') + logical(expression(3, 0, textVariant("x"), 1), 1, 1), true, 0,
                    R"([deserializeExpressionRule] The data type "string" is not allowed for field type "Client IP Address".)"},
        // A list that announces two billion elements in a few bytes: refused before any allocation.
        CorruptCase{"StreamHugeListCount",
                    QByteArray(1, '\0') + logical(expression(0, 0, u32(9) + u32(0x7fffffff) + u32(2) + u32(1), 1), 1, 1),
                    false, 0, "End of stream reached before the rule could be constructed."},
        CorruptCase{"StreamHugeMapCount",
                    QByteArray(1, '\0') + logical(expression(9, 5, u32(8) + u32(0xfffffff0), 0), 1, 1), false, 0,
                    "End of stream reached before the rule could be constructed."},
        CorruptCase{"StreamUserTypeVariant",
                    QByteArray(1, '\0') + logical(expression(0, 0, u32(127) + qs("QFont"), 1), 1, 1), false, 0,
                    "End of stream reached before the rule could be constructed."},
        CorruptCase{"StreamNestedTooDeep", nestedStream(kMaxRuleNestingDepth + 1), false, 0,
                    "[deserializeLogicalRule] Logical rules are nested deeper than 64 levels. Invalid logical rule."},
        CorruptCase{"StreamNestedAtTheLimit", nestedStream(kMaxRuleNestingDepth), true, 1, ""}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.name); });
