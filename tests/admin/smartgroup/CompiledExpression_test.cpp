// The builder's fast evaluation gives, for every field, operator, kind of rule value and client,
// the answer of the evaluation nodes themselves (built from the same rule and asked one by one).
#include "admin/smartgroup/ExpressionBuilder.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"
#include "core/foundation/PlatformTools.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The population for both tests, chosen for edge values: null and empty texts, IPv4 and IPv6
// addresses, unknown platform or device type, and numbers at the ends of their ranges such as 0,
// 255 and -1.
std::vector<PerUserExpressionData> clients()
{
    std::vector<PerUserExpressionData> all;
    const auto add = [&](const QString& name, const QString& comment, const QString& ip, bool platformKnown,
                         quint8 platform, bool iosKnown, qint32 ios) {
        PerUserExpressionData u;
        // Ids start at 1 while the failure message prints the index from 0, so "client 0" is the
        // one with id 1.
        u.clientId = ucgid_t(quint64(all.size() + 1));
        u.clientName = name;
        u.clientComment = comment;
        if (!ip.isNull())
            u.ipAddress = QHostAddress(ip);
        u.platformKnown = platformKnown;
        u.platform = platform;
        u.iosDeviceTypeKnown = iosKnown;
        u.iosDeviceType = ios;
        all.push_back(u);
    };
    add("lab-0042", "spare", "10.1.9.7", true, 'W', true, 3);
    // The same name as the client above except for its first letter's case, so the two evaluations
    // must treat case alike.
    add("Lab-0042", "floor 2", "192.168.100.255", true, 'x', false, 0);
    add("web-0003", "", "0.0.0.0", true, 'i', true, 1);
    add(QString(), QString(), QString(), false, 0, false, 0);            // nothing known, null texts
    add("", "loaner", "::1", true, 'l', true, 4);                         // no dots: no subnet
    add("kiosk-7", "printer", "::ffff:10.2.3.4", true, 0, true, -1);       // dotted tail of an IPv6 text
    add("xserve-9", "server", "fe80::1%eth0", true, 255, true, 2);
    add("Zeta", "Floor", "1.2.3.4", true, '1', true, 1000);
    add("m", "m", "10.10.10.10", true, 'X', true, 2);
    return all;
}

// Values of every kind a rule might hold, including ones that do not suit the field they meet. The
// text "10" stands beside the number 10, an empty text beside a null one, and a list of texts
// beside mixed and empty lists, because conversions are where the two evaluations could part.
QList<QVariant> ruleValues()
{
    return {QVariant(QStringLiteral("lab")),
            QVariant(QStringLiteral("-0042")),
            QVariant(QStringLiteral("10.1.9.7")),
            QVariant(QStringLiteral("10")),
            QVariant(QStringLiteral("m")),
            QVariant(QStringLiteral("M")),
            QVariant(QStringLiteral("")),
            QVariant(QString()),
            QVariant(QStringLiteral(".")),
            QVariant(QStringLiteral("3")),
            QVariant(10),
            QVariant(int('W')),
            QVariant(int('x')),
            QVariant(int('l')),
            QVariant(4),
            QVariant(false),
            QVariant(),
            QVariant(QStringList{"spare", "loaner", "lab-0042", ""}),
            QVariant(QVariantList{"web-0003", "10.1.9.7", "100"}),
            QVariant(QVariantList{"web-0003", 3}),
            QVariant(QVariantList{}),
            QVariant(QVariantList{false})};
}

const ExpressionField::Type kFields[] = {ExpressionField::ClientName,     ExpressionField::ClientComment,
                                         ExpressionField::ClientIP,       ExpressionField::ClientSubnet,
                                         ExpressionField::ClientPlatform, ExpressionField::IOSDeviceType};
// Each operator is tried on each field above, including odd pairs such as Begins on a platform. A
// new operator is covered only once it is listed here.
const ExpressionOperator::Type kOperators[] = {
    ExpressionOperator::In,   ExpressionOperator::Is,      ExpressionOperator::Contains,
    ExpressionOperator::Begins, ExpressionOperator::Ends,  ExpressionOperator::Less,
    ExpressionOperator::Greater, ExpressionOperator::LessOrEqual, ExpressionOperator::GreaterOrEqual,
    ExpressionOperator::NotIn};

// Every client judged by the builder and by the nodes of the same rule.
void expectSameAnswers(const QSharedPointer<Rule>& root, const std::vector<PerUserExpressionData>& population,
                       const std::string& what)
{
    ExpressionBuilder builder;
    builder.buildEvaluator(root);
    // The caller owns the returned tree, hence the unique_ptr. It can be null for a rule that
    // yields no nodes, which is read below as no match.
    const std::unique_ptr<ExpressionTreeValue> nodes(builder.buildTreeValueForRule(root));
    const ExpressionEvaluationData data;
    for (size_t i = 0; i < population.size(); ++i) {
        // Must run before the nodes are asked. In the reverse order the nodes would still answer
        // for the previous client, or for none on the first pass.
        const bool fast = builder.matches(&data, &population[i]); // also points the nodes at this client
        const bool slow = nodes && nodes->value().toBool();
        EXPECT_EQ(fast, slow) << what << ", client " << i;
    }
}

// Names the variant's type because the text "10" and the number 10 print the same. The type name
// can be null for an invalid variant, and building a std::string from a null pointer is undefined.
std::string describe(ExpressionField::Type field, ExpressionOperator::Type op, const QVariant& value)
{
    return "field " + std::to_string(int(field)) + " operator " + std::to_string(int(op)) + " value "
        + std::string(value.typeName() ? value.typeName() : "invalid") + " '" + value.toString().toStdString() + "'";
}

} // namespace

TEST(CompiledExpression, EveryLeafAnswersAsItsNodesDo)
{
    // Six fields, ten operators and 22 values make 1320 rules, each judged for nine clients: 11880
    // comparisons.
    const std::vector<PerUserExpressionData> population = clients();
    for (ExpressionField::Type field : kFields) {
        for (ExpressionOperator::Type op : kOperators) {
            for (const QVariant& value : ruleValues()) {
                // A new rule for each combination, so no value or operator carries over from the
                // one before.
                auto rule = QSharedPointer<ExpressionRule>::create(field, op);
                rule->setValue(value);
                expectSameAnswers(rule, population, describe(field, op, value));
            }
        }
    }
}

TEST(CompiledExpression, GroupsOfTypedAndOtherLeavesAnswerAsTheirNodesDo)
{
    // Returns the base type so that leaves and groups can stand side by side in one list of
    // children.
    const auto leaf = [](ExpressionField::Type field, ExpressionOperator::Type op, const QVariant& value) {
        auto rule = QSharedPointer<ExpressionRule>::create(field, op);
        rule->setValue(value);
        return QSharedPointer<Rule>(rule);
    };
    const auto group = [](LogicalOperator::Type type, QList<QSharedPointer<Rule>> children) {
        auto rule = QSharedPointer<LogicalRule>::create(type);
        for (const auto& child : children)
            rule->addChild(child);
        return QSharedPointer<Rule>(rule);
    };
    // Builds a new childless group on each call, so the empty sides within a row are separate
    // objects.
    const auto empty = [&] { return group(LogicalOperator::Any, {}); };
    // A directory-group leaf whose resolver names the client's own names: kept on its node.
    const auto directory = leaf(ExpressionField::LdapComputer, ExpressionOperator::In, QStringLiteral("admins"));
    const auto name = leaf(ExpressionField::ClientName, ExpressionOperator::Begins, QStringLiteral("lab"));
    const auto subnet = leaf(ExpressionField::ClientSubnet, ExpressionOperator::Is, QStringLiteral("9"));
    const auto windows = leaf(ExpressionField::ClientPlatform, ExpressionOperator::Is, int('W'));
    const auto iphone = leaf(ExpressionField::IOSDeviceType, ExpressionOperator::Is, 3);
    struct Row {
        const char* name;
        QSharedPointer<Rule> root;
    };
    // The rows hold no expected answers, since only agreement between the two evaluations counts
    // here. They mix typed leaves, empty groups and the directory leaf at different depths, where
    // combining the parts could go wrong even if each leaf is right.
    const Row rows[] = {
        {"AllOfTwoAnys", group(LogicalOperator::All, {group(LogicalOperator::Any, {name, windows}),
                                                      group(LogicalOperator::Any, {subnet, iphone})})},
        {"AnyWithEmptySides", group(LogicalOperator::Any, {empty(), name, empty(), empty()})},
        {"AllOfOnlyEmpty", group(LogicalOperator::All, {empty()})},
        {"AnyOfTwoEmpty", group(LogicalOperator::Any, {empty(), empty()})},
        {"DirectoryAmongTyped", group(LogicalOperator::All, {name, directory, group(LogicalOperator::Any, {iphone})})},
        {"DeepNesting", group(LogicalOperator::Any,
                              {group(LogicalOperator::All, {group(LogicalOperator::Any, {subnet, empty()}), windows}),
                               group(LogicalOperator::All, {iphone, group(LogicalOperator::All, {name})})})},
    };
    std::vector<PerUserExpressionData> population = clients();
    // Captures nothing and fills the members for "admins" only; for another group the list stays
    // as it was passed in.
    static const auto resolve = [](void*, bool, const QString& group, QStringList& members) {
        if (group == QLatin1String("admins"))
            members = {QStringLiteral("cn=lab")};
    };
    // Only the clients at even indexes get directory names and a resolver. The directory leaf is
    // thus also judged for clients that have neither.
    for (size_t i = 0; i < population.size(); i += 2) {
        population[i].computerDirectoryNames = {QStringLiteral("cn=lab")};
        population[i].groupResolver = resolve;
    }
    for (const Row& row : rows)
        expectSameAnswers(row.root, population, row.name);
}
