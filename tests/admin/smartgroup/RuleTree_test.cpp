// The smart-group rule tree: field and operator changes, child operations, descriptions.
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"

#include <gtest/gtest.h>

namespace {

// Each call makes a new rule, so two calls with the same arguments still differ when pointers are
// compared. The child tests rely on that.
QSharedPointer<Rule> expr(ExpressionField::Type field = ExpressionField::ClientName,
                          ExpressionOperator::Type op = ExpressionOperator::Is)
{
    return QSharedPointer<Rule>(new ExpressionRule(field, op));
}

} // namespace

TEST(RuleTree, ChangingTheFieldClearsTheValueOnlyWhenTheOldFieldAsks)
{
    // Fields and operators are plain numbers here, because 10 stands for a field that is not
    // registered.
    struct Row {
        const char* name;
        int from;
        int to;
        bool valueKept;
        bool hasField;
        int operatorAfter;
    };
    // The old field decides about the value: leaving platform (2) drops it, while going from name
    // to platform keeps it. The new field decides about the operator: Greater (6) becomes the
    // first one on offer, 1 for name and 0 for LDAP user. Field 10 offers nothing, so 6 stays.
    const Row rows[] = {
        {"PlatformToName", 2, 0, false, true, 1},   {"NameToPlatform", 0, 2, true, true, 1},
        {"NameToLdapUser", 0, 5, true, true, 0},    {"LegacyToName", 6, 0, false, true, 1},
        {"LegacyToInventory", 6, 9, false, true, 0}, {"IosToUnregistered", 8, 10, false, false, 6},
        {"NameToUnregistered", 0, 10, true, false, 6}, {"InventoryToIp", 9, 3, true, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Greater is not the first operator of any registered field, so a reset to the first one
        // can be seen in each row that has a field.
        ExpressionRule rule(static_cast<ExpressionField::Type>(row.from), ExpressionOperator::Greater);
        rule.setValue(QStringLiteral("v"));
        rule.setFieldType(static_cast<ExpressionField::Type>(row.to));
        EXPECT_EQ(rule.value().isValid(), row.valueKept);
        EXPECT_EQ(bool(rule.field()), row.hasField);
        // After a change to an unregistered number the rule has no field object, so its type must
        // not be read.
        if (row.hasField) {
            EXPECT_EQ(int(rule.field()->type()), row.to);
        }
        ASSERT_TRUE(rule.expressionOperator());
        EXPECT_EQ(int(rule.expressionOperator()->type()), row.operatorAfter);
    }
}

TEST(RuleTree, SameFieldOrOperatorChangesNothing)
{
    ExpressionRule rule(ExpressionField::ClientName, ExpressionOperator::Greater);
    rule.setValue(QStringLiteral("v"));
    // Object identity is compared, not just the type. Holding the old pointers also keeps their
    // addresses from being reused by a new object.
    const auto field = rule.field();
    const auto op = rule.ruleOperator();
    rule.setFieldType(ExpressionField::ClientName);
    EXPECT_EQ(rule.field(), field);
    EXPECT_EQ(rule.ruleOperator(), op);
    EXPECT_EQ(rule.expressionOperator()->type(), ExpressionOperator::Greater);
    rule.setOperatorType(ExpressionOperator::Greater);
    EXPECT_EQ(rule.ruleOperator(), op);
    // A different type does bring a new operator object, which shows that the equal pointers above
    // mean something.
    rule.setOperatorType(ExpressionOperator::Less);
    EXPECT_NE(rule.ruleOperator(), op);

    LogicalRule logical(LogicalOperator::All);
    const auto before = logical.ruleOperator();
    logical.setOperatorType(LogicalOperator::All);
    // Logical rules differ from expression rules here: setting the same type again still replaces
    // the operator object.
    EXPECT_NE(logical.ruleOperator(), before);
    // Only 0 and 1 are registered as logical operators, so 2 leaves the rule without one.
    logical.setOperatorType(static_cast<LogicalOperator::Type>(2));
    EXPECT_FALSE(logical.ruleOperator());

    // Nothing checks the operator against the field's offer.
    ExpressionRule unchecked(ExpressionField::ClientIP, ExpressionOperator::Greater);
    // The address field offers operators 1 to 4 and Greater is 6, yet the constructor keeps both
    // as given.
    EXPECT_EQ(unchecked.field()->type(), ExpressionField::ClientIP);
    EXPECT_EQ(unchecked.expressionOperator()->type(), ExpressionOperator::Greater);
}

TEST(RuleTree, ChildOperationsKeepParentLinks)
{
    LogicalRule root(LogicalOperator::All);
    const auto x = expr();
    const auto y = expr();
    root.addChild(x);
    root.addChild(y);
    EXPECT_EQ(x->parent(), &root);
    EXPECT_EQ(root.rowOfChild(y.data()), 1);
    EXPECT_EQ(root.rowOfChild(nullptr), -1);
    // The temporary rule lives until the end of the statement, so this is a valid pointer that is
    // simply not a child.
    EXPECT_EQ(root.rowOfChild(expr().data()), -1);

    const auto a = expr();
    const auto b = expr();
    // Index -1 on a filled list means in front of the last child: x,y becomes x,a,b,y, with a and
    // b in the order given.
    root.addChildrenAtIndex({a, b}, -1);
    EXPECT_EQ(root.children(), (QList<QSharedPointer<Rule>>{x, a, b, y}));
    EXPECT_EQ(a->parent(), &root);

    LogicalRule single(LogicalOperator::Any);
    single.addChild(x);
    // Index 0 puts the new rules in front of the existing one. In an empty list, as further down,
    // -1 just adds them.
    single.addChildrenAtIndex({a, b}, 0);
    EXPECT_EQ(single.children(), (QList<QSharedPointer<Rule>>{a, b, x}));
    LogicalRule empty(LogicalOperator::Any);
    empty.addChildrenAtIndex({a, b}, -1);
    EXPECT_EQ(empty.children(), (QList<QSharedPointer<Rule>>{a, b}));

    const auto c = expr();
    // Replacing unlinks the old rule and links the new one. Both halves matter, since parent()
    // would otherwise name a holder that no longer lists the rule.
    root.replaceRuleAtIndex(c, 0);
    EXPECT_EQ(x->parent(), nullptr);
    EXPECT_EQ(c->parent(), &root);
    EXPECT_EQ(root.child(0), c);

    const qsizetype count = root.children().size();
    // The list is now c,a,b,y, so the valid rows are 0 to 3. Both -1 and 4 are refused and leave
    // it alone.
    EXPECT_FALSE(root.removeChild(-1));
    EXPECT_FALSE(root.removeChild(int(count)));
    EXPECT_EQ(root.children().size(), count);
    EXPECT_TRUE(root.removeChild(y));
    EXPECT_EQ(y->parent(), nullptr);
    EXPECT_EQ(root.children().size(), count - 1);

    // The whole list is swapped for the new one, and x, which lost its parent when it was
    // replaced, gets it back.
    root.setChildren({x});
    EXPECT_EQ(x->parent(), &root);
    EXPECT_EQ(root.children().size(), 1);
}

TEST(RuleTree, Descriptions)
{
    LogicalRule root(LogicalOperator::All);
    auto name = QSharedPointer<ExpressionRule>::create(ExpressionField::ClientName, ExpressionOperator::Begins);
    name->setValue(QStringLiteral("lab"));
    auto ldap = QSharedPointer<ExpressionRule>::create(ExpressionField::LdapUser, ExpressionOperator::In);
    ldap->setValue(QStringList{"cn=a", "cn=b"});
    root.addChild(name);
    root.addChild(ldap);
    // A logical rule describes itself first and then its children in order, one line each, so two
    // children make three lines.
    const QStringList lines = root.description().split("\r\n");
    // This must stop the test on a wrong count, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Logical (AND), with 2 children");
    // A plain text converts to a list of texts too, so it is described as one.
    EXPECT_EQ(lines[1], "Client Name begins with Text Literal (value=lab num items 1)");
    EXPECT_EQ(lines[2], "LDAP User in LDAP Spec (value=cn=a, cn=b num items 2)");

    ExpressionRule number(ExpressionField::IOSDeviceType, ExpressionOperator::Is);
    number.setValue(4);
    // The length is that of the value as text: 4 is "4", one character.
    EXPECT_EQ(number.description(), "iOS Device Type equals Text Replacement ID (value=4, length of value=1)");

    ExpressionRule query(ExpressionField::Inventory, ExpressionOperator::In);
    query.setValue(QVariantMap{{"name", "q"}});
    // A map value is printed as compact JSON.
    EXPECT_EQ(query.description(), R"(Report in Query (query is {"name":"q"}))");

    // A rule made without field and operator has an empty description.
    ExpressionRule bare;
    EXPECT_TRUE(bare.description().isEmpty());
    LogicalRule nested(LogicalOperator::Any);
    nested.addChild(new LogicalRule(LogicalOperator::All));
    // The inner rule adds its own line through the same recursion, even with no children to list.
    EXPECT_EQ(nested.description(), "Logical (OR), with 1 children\r\nLogical (AND), with 0 children");
}
