// Smart-group comparison and logical operators, and the two operator registries.
#include "admin/smartgroup/ExpressionOperators.h"
#include "admin/smartgroup/LogicalOperators.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"
#include "core/foundation/ucgid_t.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

using Expr = RuleOperatorRegistry<ExpressionOperator>;
using Logic = RuleOperatorRegistry<LogicalOperator>;

// One row of the matching table. The name becomes part of the test's name, so it has to be unique
// and may hold only letters, digits and underscores.
struct OperatorCase {
    const char* name;
    ExpressionOperator::Type op;
    // The value the client has. A boolean false stands for one that is not known, as the fields
    // deliver it.
    QVariant client;
    // The value the rule asks for, already expanded where a field does so. The order of the two
    // matters: Contains looks for this one inside the client's value.
    QVariant rule;
    bool expected;
};

// Packs numbers into a list of client ids inside a variant, the form in which inventory query
// results reach the operators.
QVariant ids(std::initializer_list<quint64> values)
{
    QList<ucgid_t> list;
    for (quint64 v : values)
        list.append(ucgid_t(v));
    return QVariant::fromValue(list);
}

// GoogleTest finds this by argument lookup, so it has to live in the same namespace as
// OperatorCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OperatorCase& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace

TEST(SmartGroupOperators, RegistryHoldsEveryExpressionOperatorByNumberAndName)
{
    struct Row {
        int number;
        const char* name;
        const char* display;
    };
    // The numbers are not continuous: 9 is left out between ">=" and "in_not". Code that walks
    // from 0 to the count would miss the last operator.
    const Row rows[] = {{0, "in", "in"},
                        {1, "is", "equals"},
                        {2, "contains", "contains"},
                        {3, "begins", "begins with"},
                        {4, "ends", "ends with"},
                        {5, "<", "less than"},
                        {6, ">", "greater than"},
                        {7, "<=", "less than or equal"},
                        {8, ">=", "greater than or equal"},
                        {10, "in_not", "not in"}};
    // Both maps have to hold all ten. A smaller name map would mean that two operators share a
    // name.
    EXPECT_EQ(Expr::operatorMap().size(), 10);
    EXPECT_EQ(Expr::operatorNameMap().size(), 10);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto type = static_cast<ExpressionOperator::Type>(row.number);
        EXPECT_EQ(Expr::operatorName(type), QString(row.name));
        EXPECT_EQ(Expr::operatorDisplayName(type), QString(row.display));
        bool ok = false;
        EXPECT_EQ(int(Expr::operatorTypeFromName(row.name, &ok)), row.number);
        EXPECT_TRUE(ok);
        // The registry returns a plain pointer, and the caller owns it.
        std::unique_ptr<ExpressionOperator> op(Expr::createOperator(type));
        ASSERT_TRUE(op);
        EXPECT_EQ(int(op->type()), row.number);
        // The name is known to the registry and to the object itself, and the two must be the same
        // for a stored rule to be read back as the operator it was written with.
        EXPECT_EQ(op->name(), QString(row.name));
        EXPECT_TRUE(Expr::isKnownOperatorType(quint32(row.number)));
    }
}

TEST(SmartGroupOperators, UnknownNumbersAndNamesAreReportedAsSuch)
{
    bool ok = true;
    // The number given for an unknown name is 0, which is also In, so only the flag shows the
    // failure. Names are case-sensitive.
    EXPECT_EQ(int(Expr::operatorTypeFromName("IS", &ok)), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(int(Expr::operatorTypeFromName("", &ok)), 0);
    EXPECT_FALSE(ok);
    // This is the gap in the numbering, so a check of the range alone would wrongly let it
    // through.
    EXPECT_EQ(Expr::createOperator(static_cast<ExpressionOperator::Type>(9)), nullptr);
    EXPECT_FALSE(Expr::isKnownOperatorType(9u));
    EXPECT_FALSE(Expr::isKnownOperatorType(0xffffffffu));
    // As an unsigned 32-bit number -1 is 0xffffffff, the same value as in the line above, and it
    // must not pass as a small number.
    EXPECT_FALSE(Expr::isKnownOperatorType(-1));
    EXPECT_TRUE(Expr::operatorName(static_cast<ExpressionOperator::Type>(9)).isEmpty());

    EXPECT_EQ(Logic::operatorMap().size(), 2);
    EXPECT_TRUE(Logic::isKnownOperatorType(0u));
    EXPECT_TRUE(Logic::isKnownOperatorType(1u));
    // The values 2 and 3 follow directly on the last logical operator. The number 10 is known to
    // the other registry, which shows that the two do not share their entries. The last one has
    // just the top bit set.
    for (quint32 n : {2u, 3u, 10u, 0x80000000u})
        EXPECT_FALSE(Logic::isKnownOperatorType(n)) << n;
    EXPECT_EQ(int(Logic::operatorTypeFromName("all", &ok)), 1);
    EXPECT_TRUE(ok);
    // The fallback 0 is Any here, so a misspelt "all" would turn into the opposite logic if the
    // flag were ignored.
    EXPECT_EQ(int(Logic::operatorTypeFromName("ALL", &ok)), 0);
    EXPECT_FALSE(ok);
}

TEST(SmartGroupOperators, LogicalOperatorsJoinTwoResults)
{
    std::unique_ptr<LogicalOperator> any(Logic::createOperator(LogicalOperator::Any));
    std::unique_ptr<LogicalOperator> all(Logic::createOperator(LogicalOperator::All));
    // Both are used without further checks below, so a missing one has to end the test.
    ASSERT_TRUE(any && all);
    EXPECT_EQ(any->description(), "OR");
    EXPECT_EQ(all->description(), "AND");
    EXPECT_EQ(any->name(), "any");
    EXPECT_EQ(all->displayName(), "All");
    // Results arrive as variants and are read as booleans. An invalid one counts as false, so it
    // cannot make "any" true, and it makes "all" fail.
    EXPECT_TRUE(any->matches(true, QVariant()));
    EXPECT_TRUE(any->matches(QVariant(), 1));
    EXPECT_FALSE(any->matches(false, QVariant()));
    EXPECT_FALSE(all->matches(false, true));
    EXPECT_FALSE(all->matches(true, QVariant()));
    // The conversion also accepts the number 1 and the text "true" as true.
    EXPECT_TRUE(all->matches(true, QStringLiteral("true")));
}

// Holds no state. It only ties the test body below to the table of cases.
class ExpressionOperatorCases : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(ExpressionOperatorCases, MatchesClientValueAgainstRuleValue)
{
    const OperatorCase& c = GetParam();
    // Each case gets its own operator from the registry, so the table checks the class that a rule
    // would really use.
    std::unique_ptr<ExpressionOperator> op(Expr::createOperator(c.op));
    ASSERT_TRUE(op);
    // Is, In, Contains, Begins and Ends respect case, while the four ordering operators ignore it.
    // So "abc" and "ABC" are not less or greater than each other, but both "or equal" forms hold.
    EXPECT_EQ(op->matches(c.client, c.rule), c.expected);
}

// The capital in "Beta" is deliberate test data: "Beta" is found and "beta" is not.
const QStringList kTexts{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("gamma")};

// For In, two lists match when they share one entry, and a rule that is plain text or invalid
// matches nothing. NotIn is the reverse, so it holds for an unknown client value. An unknown value
// equals no text, but false still equals false. An invalid client value sorts above any text. The
// number 9 is less than "10" because both are compared as numbers; as texts, "9" would come after.
// The large id has its top bit set, so it is found only if ids stay unsigned.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionOperatorCases,
    ::testing::Values(
        OperatorCase{"InTextInList", ExpressionOperator::In, QStringLiteral("Beta"), kTexts, true},
        OperatorCase{"InTextOtherCase", ExpressionOperator::In, QStringLiteral("beta"), kTexts, false},
        OperatorCase{"InListSharesOne", ExpressionOperator::In, QStringList{"x", "gamma"}, kTexts, true},
        OperatorCase{"InEmptyClientList", ExpressionOperator::In, QStringList{}, kTexts, false},
        OperatorCase{"InIdFound", ExpressionOperator::In, QVariant::fromValue<quint64>(42), ids({7, 42, 99}), true},
        OperatorCase{"InIdAbsent", ExpressionOperator::In, QVariant::fromValue<quint64>(43), ids({7, 42, 99}), false},
        OperatorCase{"InIdAboveSigned", ExpressionOperator::In, QVariant::fromValue<quint64>(0x8000000000000001ull),
                     ids({5, 0x8000000000000001ull}), true},
        OperatorCase{"InUnknownClientValue", ExpressionOperator::In, false, kTexts, false},
        OperatorCase{"NotInUnknownClientValue", ExpressionOperator::NotIn, false, kTexts, true},
        // Qt finds false equal to "0" and "false": an unknown subnet must still not be subnet 0.
        OperatorCase{"UnknownIsNotZeroText", ExpressionOperator::Is, false, QStringLiteral("0"), false},
        OperatorCase{"UnknownIsNotFalseText", ExpressionOperator::Is, false, QStringLiteral("false"), false},
        OperatorCase{"UnknownNotInZeroList", ExpressionOperator::In, false, QVariantList{"0", "1"}, false},
        OperatorCase{"UnknownNotInZeroTexts", ExpressionOperator::In, false, QStringList{"0", "false"}, false},
        OperatorCase{"UnknownNotInIsTrueForZero", ExpressionOperator::NotIn, false, QVariantList{"0"}, true},
        OperatorCase{"UnknownContainsNothing", ExpressionOperator::Contains, false, QStringLiteral("a"), false},
        OperatorCase{"UnknownBeginsWithNothing", ExpressionOperator::Begins, false, QStringLiteral("f"), false},
        OperatorCase{"UnknownEndsWithNothing", ExpressionOperator::Ends, false, QString(), false},
        OperatorCase{"BooleansStillEqual", ExpressionOperator::Is, false, false, true},
        OperatorCase{"InInvalidRule", ExpressionOperator::In, QStringLiteral("alpha"), QVariant(), false},
        OperatorCase{"NotInInvalidRule", ExpressionOperator::NotIn, QStringLiteral("alpha"), QVariant(), true},
        OperatorCase{"InVariantList", ExpressionOperator::In, QStringLiteral("b"), QVariantList{"a", "b"}, true},
        OperatorCase{"InVariantListBothLists", ExpressionOperator::In, QVariantList{3, 4}, QVariantList{1, 4}, true},
        OperatorCase{"InPlainTextRuleNeverHolds", ExpressionOperator::In, QStringLiteral("ab"), QStringLiteral("ab"),
                     false},
        OperatorCase{"IsExact", ExpressionOperator::Is, QStringLiteral("Mac"), QStringLiteral("Mac"), true},
        OperatorCase{"IsOtherCase", ExpressionOperator::Is, QStringLiteral("Mac"), QStringLiteral("mac"), false},
        OperatorCase{"ContainsSubstring", ExpressionOperator::Contains, QStringLiteral("web-07-a"),
                     QStringLiteral("07"), true},
        OperatorCase{"ContainsOtherCase", ExpressionOperator::Contains, QStringLiteral("WEB"), QStringLiteral("web"),
                     false},
        OperatorCase{"ContainsEmptyRule", ExpressionOperator::Contains, QStringLiteral("x"), QString(), true},
        OperatorCase{"ContainsInClientList", ExpressionOperator::Contains, QVariantList{1, 2}, 2, true},
        OperatorCase{"ContainsNotInClientList", ExpressionOperator::Contains, QVariantList{1, 2}, 3, false},
        OperatorCase{"BeginsOtherCase", ExpressionOperator::Begins, QStringLiteral("Lab-1"), QStringLiteral("lab"),
                     false},
        OperatorCase{"Begins", ExpressionOperator::Begins, QStringLiteral("Lab-1"), QStringLiteral("Lab"), true},
        OperatorCase{"EndsOtherCase", ExpressionOperator::Ends, QStringLiteral("Lab-X"), QStringLiteral("-x"), false},
        OperatorCase{"Ends", ExpressionOperator::Ends, QStringLiteral("Lab-X"), QStringLiteral("-X"), true},
        OperatorCase{"LessCaseOnlyDiffers", ExpressionOperator::Less, QStringLiteral("abc"), QStringLiteral("ABC"),
                     false},
        OperatorCase{"GreaterCaseOnlyDiffers", ExpressionOperator::Greater, QStringLiteral("abc"),
                     QStringLiteral("ABC"), false},
        OperatorCase{"LessOrEqualCaseOnlyDiffers", ExpressionOperator::LessOrEqual, QStringLiteral("abc"),
                     QStringLiteral("ABC"), true},
        OperatorCase{"GreaterOrEqualCaseOnlyDiffers", ExpressionOperator::GreaterOrEqual, QStringLiteral("abc"),
                     QStringLiteral("ABC"), true},
        OperatorCase{"LessIgnoresCase", ExpressionOperator::Less, QStringLiteral("apple"), QStringLiteral("Banana"),
                     true},
        OperatorCase{"InvalidClientIsGreater", ExpressionOperator::Greater, QVariant(), QStringLiteral("x"), true},
        OperatorCase{"InvalidClientIsGreaterOrEqual", ExpressionOperator::GreaterOrEqual, QVariant(),
                     QStringLiteral("x"), true},
        OperatorCase{"InvalidClientIsNotLess", ExpressionOperator::Less, QVariant(), QStringLiteral("x"), false},
        OperatorCase{"InvalidClientIsNotLessOrEqual", ExpressionOperator::LessOrEqual, QVariant(),
                     QStringLiteral("x"), false},
        OperatorCase{"NumbersCompareAsNumbers", ExpressionOperator::Less, 9, QStringLiteral("10"), true}),
    [](const ::testing::TestParamInfo<OperatorCase>& info) { return std::string(info.param.name); });
