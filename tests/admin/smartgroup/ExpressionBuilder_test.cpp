// Compiling rule trees into evaluators and judging clients with them.
#include "admin/smartgroup/ExpressionBuilder.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"
#include "admin/smartgroup/RuleOperatorRegistry.h"

#include <gtest/gtest.h>

namespace {

// A field whose client value is fixed and whose reads are counted.
class FixedField : public ExpressionField {
public:
    // The counter is borrowed, not owned, and several fields may share it. It must outlive every
    // rule built on the field.
    FixedField(bool result, int* reads) : m_result(result), m_reads(reads) {}
    QList<ExpressionOperator::Type> allowedOperators() const override { return {ExpressionOperator::Is}; }
    ExpressionDataType dataType() const override { return ExpressionDataType(ExpressionDataType::String); }
    // Ignores the client, so the outcome depends on the constructor argument alone. The count goes
    // up through the pointer, which a const method may do.
    QVariant userValue(const PerUserExpressionData&) const override
    {
        ++*m_reads;
        return m_result;
    }

private:
    bool m_result;
    int* m_reads;
};

// Compares the field's fixed value with the rule value true by Is, so the leaf answers exactly
// what was passed as result.
QSharedPointer<Rule> fixed(bool result, int* reads)
{
    QSharedPointer<RuleOperator> is(RuleOperatorRegistry<ExpressionOperator>::createOperator(ExpressionOperator::Is));
    return QSharedPointer<Rule>(
        new ExpressionRule(nullptr, is, QSharedPointer<ExpressionField>(new FixedField(result, reads)), true));
}

// Returns the concrete type and not Rule, because some tests go on to change the children or the
// operator of the root.
QSharedPointer<LogicalRule> logical(LogicalOperator::Type type, QList<QSharedPointer<Rule>> children = {})
{
    auto rule = QSharedPointer<LogicalRule>::create(type);
    for (const auto& child : children)
        rule->addChild(child);
    return rule;
}

QSharedPointer<Rule> nameIs(const QString& name)
{
    auto rule = QSharedPointer<ExpressionRule>::create(ExpressionField::ClientName, ExpressionOperator::Is);
    rule->setValue(name);
    return rule;
}

// Uses a new builder for each judgement, so no earlier tree can affect the answer. The default
// client has nothing known about it.
bool judge(const QSharedPointer<Rule>& root, const PerUserExpressionData& user = {})
{
    ExpressionBuilder builder;
    builder.buildEvaluator(root);
    const ExpressionEvaluationData data;
    return builder.matches(&data, &user);
}

} // namespace

TEST(ExpressionBuilder, EmptyTreesMatchNobody)
{
    ExpressionBuilder builder;
    const ExpressionEvaluationData data;
    const PerUserExpressionData user;
    // Before a tree is built the answer is false, not an error. A build from an empty group or a
    // null rule reports false and leaves the builder in that same state.
    EXPECT_FALSE(builder.matches(&data, &user));
    EXPECT_FALSE(builder.buildEvaluator(logical(LogicalOperator::All)));
    EXPECT_FALSE(builder.matches(&data, &user));
    EXPECT_FALSE(builder.buildEvaluator(QSharedPointer<Rule>()));
    EXPECT_FALSE(builder.matches(&data, &user));
}

TEST(ExpressionBuilder, FoldingAndMissingSides)
{
    // Not checked in this test, but the leaves write to it, so it has to be declared before them
    // and outlive them.
    int reads = 0;
    const auto t = [&] { return fixed(true, &reads); };
    const auto f = [&] { return fixed(false, &reads); };
    const auto empty = [] { return QSharedPointer<Rule>(logical(LogicalOperator::Any)); };
    struct Row {
        const char* name;
        QSharedPointer<Rule> root;
        bool expected;
    };
    // One missing side leaves the answer to the other side. A lone empty child gives true under
    // All and false under Any. Pairs are folded from the end: for All of {true, empty, empty} the
    // two empties are paired first and give false, and true with false is false. Folding from the
    // front would give true, since each empty would simply leave the true standing.
    const Row rows[] = {
        {"AllOfOneTrue", logical(LogicalOperator::All, {t()}), true},
        {"AllOfOneFalse", logical(LogicalOperator::All, {f()}), false},
        {"AnyOfOneTrue", logical(LogicalOperator::Any, {t()}), true},
        {"AnyOfOneFalse", logical(LogicalOperator::Any, {f()}), false},
        {"AnyOfFalseFalseTrue", logical(LogicalOperator::Any, {f(), f(), t()}), true},
        {"AllOfTrueTrueFalse", logical(LogicalOperator::All, {t(), t(), f()}), false},
        {"AllEmptyThenTrue", logical(LogicalOperator::All, {empty(), t()}), true},
        {"AllTrueThenEmpty", logical(LogicalOperator::All, {t(), empty()}), true},
        {"AllEmptyThenFalse", logical(LogicalOperator::All, {empty(), f()}), false},
        {"AllOfOnlyAnEmptyRule", logical(LogicalOperator::All, {empty()}), true},
        {"AnyOfOnlyAnEmptyRule", logical(LogicalOperator::Any, {empty()}), false},
        // Both sides missing: the pair yields nothing, read as false.
        {"AnyTrueThenTwoEmpty", logical(LogicalOperator::Any, {t(), empty(), empty()}), true},
        {"AllTrueThenTwoEmpty", logical(LogicalOperator::All, {t(), empty(), empty()}), false},
        {"AllOfTwoEmpty", logical(LogicalOperator::All, {empty(), empty()}), false},
        {"NestedAnyInsideAll", logical(LogicalOperator::All, {t(), logical(LogicalOperator::Any, {f(), t()})}), true},
        {"NestedAllLast", logical(LogicalOperator::Any, {f(), logical(LogicalOperator::All, {t(), f()})}), false},
        {"ExpressionRoot", t(), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(judge(row.root), row.expected);
    }
}

TEST(ExpressionBuilder, EveryLeafIsEvaluatedOnEveryCall)
{
    int reads = 0;
    // The first leaf already decides an Any group, so an evaluation that stopped early would read
    // once and not three times.
    const auto root = logical(LogicalOperator::Any, {fixed(true, &reads), fixed(false, &reads), fixed(true, &reads)});
    ExpressionBuilder builder;
    ASSERT_TRUE(builder.buildEvaluator(root));
    const ExpressionEvaluationData data;
    const PerUserExpressionData user;
    EXPECT_TRUE(builder.matches(&data, &user));
    EXPECT_EQ(reads, 3);
    // Asking again for the same client reads all three leaves again, 3 + 3 = 6, so no answer is
    // kept between calls.
    EXPECT_TRUE(builder.matches(&data, &user));
    EXPECT_EQ(reads, 6);
}

TEST(ExpressionBuilder, EachCallReadsTheClientItIsGiven)
{
    const auto root = logical(LogicalOperator::Any, {nameIs("alpha"), nameIs("beta")});
    ExpressionBuilder builder;
    ASSERT_TRUE(builder.buildEvaluator(root));
    const ExpressionEvaluationData data;
    PerUserExpressionData alpha, gamma, beta;
    alpha.clientName = "alpha";
    gamma.clientName = "gamma";
    beta.clientName = "beta";
    EXPECT_TRUE(builder.matches(&data, &alpha));
    // The client that does not match comes between two that do, so an answer left over from the
    // previous call would show.
    EXPECT_FALSE(builder.matches(&data, &gamma));
    EXPECT_TRUE(builder.matches(&data, &beta));
}

TEST(ExpressionBuilder, OptionsFieldsUseInWhateverTheStoredOperator)
{
    auto rule = QSharedPointer<ExpressionRule>::create(ExpressionField::IOSDeviceType, ExpressionOperator::Greater);
    // The stored Greater would ask whether 2 is greater than 4 and give false, but the rule
    // matches. Both results fit a value read as a set of bits: 4 is binary 100 and has bit 2 set
    // for type 2, while 3 is binary 011 and has not.
    rule->setValue(4);
    PerUserExpressionData ipod;
    ipod.iosDeviceTypeKnown = true;
    ipod.iosDeviceType = 2;
    EXPECT_TRUE(judge(rule, ipod));
    rule->setValue(3);
    EXPECT_FALSE(judge(rule, ipod));
    // The device type is not marked as known here, so the value that matched type 2 above finds
    // nothing.
    PerUserExpressionData unknown;
    rule->setValue(4);
    EXPECT_FALSE(judge(rule, unknown));
}

TEST(ExpressionBuilder, WideRulesEvaluateAndDestroyWithoutDeepRecursion)
{
    // One call frame per child would overflow the stack long before this.
    constexpr int kChildren = 300000;
    auto root = logical(LogicalOperator::All);
    QList<QSharedPointer<Rule>> children;
    children.reserve(kChildren);
    // Only the last child asks for "last"; the other 299999 ask for "x". The outcome therefore
    // hangs on the far end of the list.
    for (int i = 0; i < kChildren; ++i)
        children.append(nameIs(i == kChildren - 1 ? "last" : "x"));
    root->setChildren(children);
    ExpressionBuilder builder;
    ASSERT_TRUE(builder.buildEvaluator(root));
    const ExpressionEvaluationData data;
    PerUserExpressionData user;
    user.clientName = "x";
    // The client satisfies every child but the last, so All turns false only if the evaluation
    // gets that far.
    EXPECT_FALSE(builder.matches(&data, &user));
    root->setOperatorType(LogicalOperator::Any);
    // The second build compiles the same children under the new operator and replaces the
    // evaluator from above, so a tree of this width is also destroyed here. Under Any the last
    // child alone makes the answer true.
    ASSERT_TRUE(builder.buildEvaluator(root));
    user.clientName = "last";
    EXPECT_TRUE(builder.matches(&data, &user));
}

TEST(ExpressionBuilder, CollectsExpressionRulesByDataTypeInPreOrder)
{
    auto first = QSharedPointer<ExpressionRule>::create(ExpressionField::ClientName, ExpressionOperator::Is);
    auto query = QSharedPointer<ExpressionRule>::create(ExpressionField::Inventory, ExpressionOperator::In);
    auto third = QSharedPointer<ExpressionRule>::create(ExpressionField::ClientComment, ExpressionOperator::Is);
    auto nested = QSharedPointer<ExpressionRule>::create(ExpressionField::ClientSubnet, ExpressionOperator::Is);
    // The nested rule stands before the third one, so it must come second in the result: a group's
    // children are visited before its next sibling.
    const auto root = logical(LogicalOperator::All, {first, query, logical(LogicalOperator::Any, {nested}), third});
    // The subnet rule is collected as a String here, so its data type is not Ip despite what the
    // field holds.
    EXPECT_EQ(ExpressionBuilder::collectExpressionRulesOfRhsType(root, ExpressionDataType::String),
              (QList<QSharedPointer<Rule>>{first, nested, third}));
    EXPECT_EQ(ExpressionBuilder::collectExpressionRulesOfRhsType(root, ExpressionDataType::Query),
              (QList<QSharedPointer<Rule>>{query}));
    // A root that is itself an expression rule is tested like any child and can be the whole
    // result.
    EXPECT_EQ(ExpressionBuilder::collectExpressionRulesOfRhsType(query, ExpressionDataType::Query),
              (QList<QSharedPointer<Rule>>{query}));
    EXPECT_TRUE(ExpressionBuilder::collectExpressionRulesOfRhsType(query, ExpressionDataType::Ip).isEmpty());

    // A null root is still handed to the predicate once and is added to the list if accepted.
    // Predicates passed to collectMatchingRules must therefore cope with a null rule.
    int calls = 0;
    QList<QSharedPointer<Rule>> all;
    ExpressionBuilder::collectMatchingRules(
        QSharedPointer<Rule>(), [&](const QSharedPointer<Rule>&) { return ++calls > 0; }, &all);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(all.size(), 1);
}
