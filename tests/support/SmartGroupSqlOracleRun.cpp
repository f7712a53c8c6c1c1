/*
 * Checks the smart-group evaluator against a database. loadPopulation() writes the clients, their
 * directory names and the group members to tables, and checkTrees() then judges each generated
 * tree on both sides and compares the sets of client ids. Both calls need the same population, as
 * its clients are rows for the database and PerUserExpressionData for the evaluator. A value the
 * client does not know is NULL in the first and left unset or flagged unknown in the second.
 */
#include "support/SmartGroupSqlOracleRun.h"

#include "admin/smartgroup/ExpressionBuilder.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace sgoracle {

namespace {

// ASSERT_TRUE returns from this helper only, so the caller goes on after a failed statement.
void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    ASSERT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. A failed query is
// reported and gives an empty set.
std::set<qint64> select(QSqlDatabase& db, const QString& where)
{
    std::set<qint64> ids;
    QSqlQuery query(db);
    const QString sql = "SELECT id FROM clients WHERE " + where;
    EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    while (query.next())
        ids.insert(query.value(0).toLongLong());
    return ids;
}

// The context is the population's group map, which checkTrees() passes in. An unknown group, the
// empty name included, leaves the members as they were.
void resolveGroup(void* context, bool recursive, const QString& group, QStringList& members)
{
    const auto* groups = static_cast<const std::map<QString, std::pair<QStringList, QStringList>>*>(context);
    const auto it = groups->find(group);
    if (it != groups->end())
        members = recursive ? it->second.first : it->second.second;
}

QString subnetOf(const QString& ip)
{
    const QStringList parts = ip.split('.');
    return parts.size() == 4 ? parts.at(2) : QString();
}

// A QVariant with a type but no value is bound as NULL. The rules for unknown values rely on NULL
// here, as an empty text would satisfy NOT IN and some LIKE patterns by itself.
QVariant nullable(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

// Expects a database without these tables, as the statements are plain CREATE TABLE.
void loadPopulation(QSqlDatabase& db, const Population& p, const QString& textType)
{
    exec(db, QStringLiteral("CREATE TABLE clients (id BIGINT PRIMARY KEY, name %1 NOT NULL, comment %1 NOT NULL, "
                            "platform INTEGER, ip %1, subnet %1, ios INTEGER)")
                 .arg(textType));
    exec(db, QStringLiteral("CREATE TABLE user_names (client BIGINT NOT NULL, name %1 NOT NULL)").arg(textType));
    exec(db, QStringLiteral("CREATE TABLE computer_names (client BIGINT NOT NULL, name %1 NOT NULL)").arg(textType));
    exec(db, QStringLiteral("CREATE TABLE group_members (grp %1 NOT NULL, deep INTEGER NOT NULL, member %1 NOT NULL)")
                 .arg(textType));
    exec(db, "CREATE INDEX user_names_client ON user_names (client, name)");
    exec(db, "CREATE INDEX computer_names_client ON computer_names (client, name)");
    exec(db, "CREATE INDEX group_members_grp ON group_members (grp, deep, member)");

    // One transaction for all rows spares a commit for each insert.
    ASSERT_TRUE(db.transaction());
    QSqlQuery insert(db);
    ASSERT_TRUE(insert.prepare("INSERT INTO clients VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery userName(db), computerName(db);
    ASSERT_TRUE(userName.prepare("INSERT INTO user_names VALUES (?, ?)"));
    ASSERT_TRUE(computerName.prepare("INSERT INTO computer_names VALUES (?, ?)"));
    for (const Client& c : p.clients) {
        insert.bindValue(0, c.id);
        insert.bindValue(1, c.name);
        insert.bindValue(2, c.comment);
        insert.bindValue(3, c.platform < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(c.platform));
        insert.bindValue(4, nullable(c.ip));
        insert.bindValue(5, nullable(subnetOf(c.ip)));
        insert.bindValue(6, c.ios == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(c.ios));
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
        const auto addNames = [&c](QSqlQuery& query, const QStringList& names) {
            for (const QString& n : names) {
                query.bindValue(0, c.id);
                query.bindValue(1, n);
                ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
            }
        };
        addNames(userName, c.userNames);
        addNames(computerName, c.computerNames);
    }
    QSqlQuery name(db);
    ASSERT_TRUE(name.prepare("INSERT INTO group_members VALUES (?, ?, ?)"));
    for (const auto& [group, members] : p.groups) {
        // The flag goes into the deep column: 1 for the recursive list, 0 for the direct one, as
        // the EXISTS conditions of the generator read it. Repeated members become repeated rows,
        // which EXISTS does not mind.
        for (int recursive : {1, 0}) {
            for (const QString& m : recursive ? members.first : members.second) {
                name.bindValue(0, group);
                name.bindValue(1, recursive);
                name.bindValue(2, m);
                ASSERT_TRUE(name.exec()) << name.lastError().text().toStdString();
            }
        }
    }
    ASSERT_TRUE(db.commit());
}

void checkTrees(QSqlDatabase& db, const Population& p, int trees, quint32 seed)
{
    std::vector<PerUserExpressionData> users;
    for (const Client& c : p.clients) {
        PerUserExpressionData u;
        u.clientId = ucgid_t(quint64(c.id));
        u.clientName = c.name;
        u.clientComment = c.comment;
        u.platformKnown = c.platform >= 0;
        // The unknown platform -1 would become 255 as a quint8, so it is raised to 0 and
        // platformKnown alone tells it apart from a real code.
        u.platform = quint8(std::max(c.platform, 0));
        if (!c.ip.isEmpty())
            u.ipAddress = QHostAddress(c.ip);
        u.iosDeviceTypeKnown = c.ios != 0;
        u.iosDeviceType = c.ios;
        u.userDirectoryNames = c.userNames;
        u.computerDirectoryNames = c.computerNames;
        u.groupResolver = &resolveGroup;
        // The cast only fits the untyped context pointer. resolveGroup() turns it back into a
        // pointer to const and just reads the map.
        u.groupResolverContext = const_cast<void*>(static_cast<const void*>(&p.groups));
        users.push_back(u);
    }

    TreeGenerator generator(p, seed);
    int nonTrivial = 0;
    for (int t = 0; t < trees; ++t) {
        const Tree tree = generator.next();
        SCOPED_TRACE(tree.document.toStdString());
        const std::set<qint64> expected = select(db, tree.where);
        // Counts trees that select some clients but not all, since a tree that selects none or all
        // proves little.
        if (!expected.empty() && expected.size() < p.clients.size())
            ++nonTrivial;

        const QSharedPointer<Rule> read(Rule::constructFromByteArray(tree.document, false));
        ASSERT_TRUE(read);
        // Saved and read again, nested rules included, it must judge alike.
        const QSharedPointer<Rule> reread(Rule::constructFromByteArray(read->storeToByteArray(), false));
        ASSERT_TRUE(reread);

        for (const QSharedPointer<Rule>& root : {read, reread}) {
            // The run's query results, keyed by the rules' own values as a server would key them.
            ExpressionEvaluationData data;
            for (const auto& rule : ExpressionBuilder::collectExpressionRulesOfRhsType(root, ExpressionDataType::Query)) {
                const QVariantMap value = static_cast<const ExpressionRule*>(rule.data())->value().toMap();
                for (const Query& q : p.queries) {
                    // Leaving out a query without results means that its key is absent from the
                    // data, which is how the evaluator meets the case of a query that was not run.
                    if (!q.hasResults || value.value("name").toString() != q.document.value("name").toString())
                        continue;
                    // The set hands out the ids in ascending order, so the list built from it is
                    // sorted.
                    const std::set<qint64> ids = select(db, q.condition);
                    QList<ucgid_t> sorted;
                    for (qint64 id : ids)
                        sorted.append(ucgid_t(quint64(id)));
                    // The key is made from the value of the rule at hand, so the reread tree is
                    // looked up by what it holds after saving.
                    data.inventoryQueryResults[HashTaggedJsonQuery(value)] = sorted;
                }
            }
            ExpressionBuilder builder;
            builder.buildEvaluator(root);
            std::set<qint64> actual;
            // users was filled in the order of p.clients, so one index serves both.
            for (size_t i = 0; i < users.size(); ++i) {
                if (builder.matches(&data, &users[i]))
                    actual.insert(p.clients[i].id);
            }
            // The first difference ends the whole run, with the tree's JSON shown by the trace
            // above.
            ASSERT_EQ(actual, expected) << "WHERE " << tree.where.toStdString();
        }
    }
    // The generator covers every operator, data type and field, and many trees split the clients.
    EXPECT_EQ(generator.operatorsUsed.size(), 10u);
    // The six are string, ip, options, query and the two group specifiers. A data type added to
    // expression() changes this count, and a run with too few trees may miss one.
    EXPECT_EQ(generator.dataTypesUsed.size(), 6u);
    EXPECT_EQ(generator.fieldsUsed.size(), 10u);
    // With 100 trees, at least 34 must split the clients.
    EXPECT_GT(nonTrivial, trees / 3);
}

} // namespace sgoracle
