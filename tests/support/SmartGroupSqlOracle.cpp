/*
 * Generates random clients, groups and queries, and then random rule trees over them, writing each
 * rule as JSON and as SQL from the same draws. next() starts logical(), which nests itself or
 * calls expression() for a leaf, and expression() takes most text operands from the generated
 * clients through pickText(), so that rules have a chance to match. The population and the
 * generator each draw from their own seeded engine, so adding or moving one draw changes what is
 * generated after it. The generator keeps only a reference to the population, which must outlive
 * it and hold at least one client.
 */
#include "support/SmartGroupSqlOracle.h"

#include "core/foundation/PlatformTools.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sgoracle {

namespace {

// Several entries differ only in case, so that a comparison with the wrong case handling selects
// other clients. The words below do the same for comments and include the empty text.
const QStringList kPrefixes{"lab", "Lab", "LAB", "web", "db", "mac", "Mac", "kiosk"};
const QStringList kWords{"", "floor 2", "Floor 2", "spare", "loaner", "lab", "x-ray", "2nd floor"};

QString quoted(const QStringList& texts)
{
    QStringList parts;
    for (const QString& t : texts)
        parts.append(literal(t));
    return parts.join(", ");
}

} // namespace

// Doubles single quotes, so it's becomes 'it''s'. Texts go into the SQL through here, as the
// conditions carry no bound values.
QString literal(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

Population makePopulation(int count, quint32 seed)
{
    std::mt19937 random(seed);
    // Gives 0 to n - 1, both included, so n must be at least 1.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    Population p;

    // Platform families from the platform records themselves.
    std::set<int> windows, ppc, intel;
    for (const gpb_client::Platform& record : PlatformTools::supportedPlatforms()) {
        const int code = int(record.constant());
        if (record.type() == gpb_client::Platform::WIN)
            windows.insert(code);
        if (record.type() == gpb_client::Platform::MAC && record.ppc())
            ppc.insert(code);
        // Code 'l' is kept out of this set, and so out of the 'i' family, to agree with the empty
        // family it gets below.
        if (record.type() == gpb_client::Platform::MAC && !record.ppc() && code != 'l')
            intel.insert(code);
    }
    std::set<int> mac = ppc;
    mac.insert(intel.begin(), intel.end());
    std::vector<int> platforms;
    for (const auto& entry : PlatformTools::getSmartGroupDescriptionAndPlatformList()) {
        const int code = entry.constant;
        // Family codes such as 'W' become possible client platforms too. A client with such a code
        // belongs to the family only if a platform record has that code as well.
        platforms.push_back(code);
        if (code == 'W')
            p.platformFamilies[code] = windows;
        else if (code == 'x')
            p.platformFamilies[code] = mac;
        else if (code == 'i')
            p.platformFamilies[code] = intel;
        else if (code == 'X')
            p.platformFamilies[code] = ppc;
        else if (code == 'l')
            p.platformFamilies[code] = {};
        else
            p.platformFamilies[code] = {code};
    }
    // Makes sure that some clients can carry 'l', whether or not the list holds it.
    platforms.push_back('l');

    QStringList users, computers;
    for (int i = 0; i < 30; ++i)
        users.append(QStringLiteral("uid=u%1,ou=people").arg(i));
    for (int i = 0; i < 40; ++i)
        computers.append(QStringLiteral("cn=c%1,ou=computers").arg(i));

    for (int i = 0; i < count; ++i) {
        Client c;
        // Ids spread over the 64-bit range a server uses, none above what both engines store.
        c.id = 1000 + qint64(i) * 7919 + (qint64(i % 3) << 40);
        // Gives names such as Lab-07 or, for about one client in four, Lab-07b. The number is
        // padded to two digits.
        c.name = kPrefixes.at(below(kPrefixes.size())) + QStringLiteral("-%1").arg(below(100), 2, 10, QLatin1Char('0'));
        if (below(4) == 0)
            c.name += QChar('a' + below(3));
        c.comment = kWords.at(below(kWords.size()));
        // About one client in seven keeps platform -1, the unknown case.
        if (below(7) != 0)
            c.platform = platforms.at(below(int(platforms.size())));
        // Of the 20 values, 15 give an IPv4 address, 2 an IPv6 address and 3 leave it unknown. The
        // third part of the IPv4 address runs from 0 to 29, the same range from which expression()
        // draws its subnets.
        const int ipKind = below(20);
        if (ipKind < 15)
            c.ip = QStringLiteral("10.%1.%2.%3").arg(below(3)).arg(below(30)).arg(1 + below(254));
        else if (ipKind < 17)
            c.ip = QStringLiteral("fe80::%1").arg(1 + below(200), 0, 16);
        if (below(5) < 2)
            c.ios = 1 + below(3);
        // The same user may be drawn twice for one client, so these lists can hold duplicates.
        for (int n = below(3); n > 0; --n)
            c.userNames.append(users.at(below(users.size())));
        if (below(3) != 0)
            c.computerNames.append(computers.at(below(computers.size())));
        p.clients.push_back(c);
    }

    // Groups: direct members, and recursively those of one sub-group too.
    for (int g = 0; g < 8; ++g) {
        QStringList direct;
        for (int n = 3 + below(8); n > 0; --n)
            direct.append(below(2) ? users.at(below(users.size())) : computers.at(below(computers.size())));
        // The second list holds the direct members. The first is only a start value that the next
        // loop replaces.
        p.groups[QStringLiteral("cn=g%1,ou=groups").arg(g)] = {direct, direct};
    }
    for (int g = 0; g < 8; ++g) {
        const QString name = QStringLiteral("cn=g%1,ou=groups").arg(g);
        const QString sub = QStringLiteral("cn=g%1,ou=groups").arg((g + 1) % 8);
        // Reads only the direct lists, which this loop leaves alone, so the order of the groups
        // does not matter. The groups form a ring, g7 taking in g0, yet each gains the members of
        // just one sub-group.
        p.groups[name].first = p.groups[name].second + p.groups[sub].second;
    }
    p.groups[QStringLiteral("cn=empty,ou=groups")] = {};

    // The document and the condition must say the same thing, as nothing here derives one from the
    // other. checkTrees() takes a query's results from the condition and finds the query by its
    // name, so names must be unique.
    const auto query = [&](const QString& name, const QString& column, const QString& op, const QString& qualifier,
                           const QString& condition, bool hasResults) {
        QJsonObject criteria{{"component", "Client"}, {"column", column}, {"operator", op}, {"qualifier", qualifier}};
        QJsonObject doc{{"name", name},
                        {"criteria", criteria},
                        {"fields", QJsonArray{QJsonObject{{"component", "Client"}, {"column", "id"}}}}};
        p.queries.push_back({doc, condition, hasResults});
    };
    query("Lab machines", "name", "begins", "lab", "name LIKE 'lab%'", true);
    query("Spare", "comment", "is", "spare", "comment = 'spare'", true);
    query("Net 10.1", "ip", "in_subnet", "10.1.0.0/16", "ip LIKE '10.1.%'", true);
    query("iPhones", "device_type", "is", "3", "ios = 3", true);
    // This query has results but selects no client, since generated names contain a dash and
    // digits. It is a different case from the next one, which has no results at all.
    query("Nobody", "name", "is", "none", "name = 'none'", true);
    query("Not run", "name", "contains", "a", "name LIKE '%a%'", false);
    return p;
}

// Cuts an operand out of a random client's value, or makes one up in the default case. Any column
// other than name and comment means the IP address. The result can be empty, for example when the
// address is unknown.
QString TreeGenerator::pickText(const QString& column)
{
    const auto& clients = m_population.clients;
    const Client& c = clients.at(below(int(clients.size())));
    QString base = column == "name" ? c.name : column == "comment" ? c.comment : c.ip;
    switch (below(6)) {
    case 0:
        return base;
    case 1:
        // The + 1 lets the cut take the whole text and keeps the range valid for an empty one:
        // Lab-07 has 6 characters, so 0 to 6 are kept, while an empty text calls below(1), which
        // gives 0.
        return base.left(below(int(base.size()) + 1));
    case 2:
        return base.right(below(int(base.size()) + 1));
    case 3:
        return base.toUpper();
    case 4:
        return base.mid(below(int(base.size()) + 1), 2);
    default:
        return column == "ip" ? QStringLiteral("10.%1").arg(below(3)) : kPrefixes.at(below(kPrefixes.size()));
    }
}

TreeGenerator::Node TreeGenerator::expression()
{
    static const QStringList kAllOperators{"in", "is", "contains", "begins", "ends", "<", ">", "<=", ">=", "in_not"};
    Node node;
    QJsonObject& j = node.json;
    // A nullable column holds NULL where the field does not know the value.
    const auto textRule = [&](const QString& source, const QString& column, const QStringList& operators,
                              const QString& dataType, const QString& sqlColumn, bool nullable) {
        const QString op = operators.at(below(operators.size()));
        j = {{"source", source}, {"data_type", dataType}, {"operator", op}};
        // The list operators take a JSON array of one to three texts, the others a single string.
        if (op == "in" || op == "in_not") {
            QStringList values;
            for (int n = 1 + below(3); n > 0; --n)
                values.append(pickText(column));
            j.insert("qualifier", QJsonArray::fromStringList(values));
            node.sql = QStringLiteral("%1 %2 (%3)").arg(sqlColumn, op == "in" ? "IN" : "NOT IN", quoted(values));
            // NOT IN on a NULL column gives NULL, which the COALESCE at the end would turn into
            // false, but "in_not" must hold for an unknown value. The OR needs no parentheses of
            // its own, as that COALESCE adds them.
            if (nullable && op == "in_not")
                node.sql = QStringLiteral("%1 IS NULL OR %2").arg(sqlColumn, node.sql);
            return;
        }
        const QString v = pickText(column);
        j.insert("qualifier", v);
        // The four ordering operators reach the last branch, where their text is also the SQL
        // operator: "<" with Lab gives lower(name) < lower('Lab').
        const QString l = literal(v);
        // Generated texts hold no LIKE wildcards.
        if (op == "is")
            node.sql = sqlColumn + " = " + l;
        else if (op == "contains")
            node.sql = sqlColumn + " LIKE '%' || " + l + " || '%'";
        else if (op == "begins")
            node.sql = sqlColumn + " LIKE " + l + " || '%'";
        else if (op == "ends")
            node.sql = sqlColumn + " LIKE '%' || " + l;
        else
            node.sql = QStringLiteral("lower(%1) %2 lower(%3)").arg(sqlColumn, op, l);
    };

    // The ranges are weights: 4 of 20 values choose the name rule, but only one the legacy field.
    // checkTrees() expects each source to turn up, so a rare branch needs enough trees.
    const int kind = below(20);
    if (kind < 4) {
        textRule("client_name", "name", kAllOperators, "string", "name", false);
    } else if (kind < 6) {
        textRule("client_comment", "comment", kAllOperators, "string", "comment", false);
    } else if (kind < 8) {
        textRule("client_ip", "ip", {"is", "contains", "begins", "ends", "in", "in_not"}, "ip", "ip", true);
    } else if (kind < 10) {
        const QStringList operators{"is", "contains", "begins", "ends", "in", "in_not"};
        const QString op = operators.at(below(operators.size()));
        // The data type is drawn at random but does not enter the SQL, so both types must select
        // the same clients.
        j = {{"source", "client_subnet"}, {"data_type", below(2) ? "string" : "ip"}, {"operator", op}};
        if (op == "in" || op == "in_not") {
            QStringList values{QString::number(below(30)), QString::number(below(30))};
            j.insert("qualifier", QJsonArray::fromStringList(values));
            node.sql = op == "in" ? QStringLiteral("subnet IN (%1)").arg(quoted(values))
                                  : QStringLiteral("(subnet IS NULL OR subnet NOT IN (%1))").arg(quoted(values));
        } else {
            const QString v = QString::number(below(30));
            j.insert("qualifier", v);
            // With v = 2, "begins" gives 2%, which matches subnet 2 and 20 to 29, while "is" gives
            // a pattern without wildcards, which is plain equality.
            const QString pattern = op == "is" ? v : op == "contains" ? "%" + v + "%" : op == "begins" ? v + "%" : "%" + v;
            node.sql = QStringLiteral("COALESCE(subnet LIKE %1, 1=0)").arg(literal(pattern));
        }
    } else if (kind < 12) {
        const auto& list = PlatformTools::getSmartGroupDescriptionAndPlatformList();
        const int code = list.at(below(list.size())).constant;
        j = {{"source", "client_platform"},
             {"data_type", "options"},
             {"operator", kAllOperators.at(below(kAllOperators.size()))}, // evaluation always uses "in"
             {"qualifier", QString(QChar(code))}};
        QStringList members;
        // at() finds an entry for each code drawn here, because makePopulation() fills the map
        // from the same list.
        for (int m : m_population.platformFamilies.at(code))
            members.append(QString::number(m));
        // An empty family needs its own condition, since PostgreSQL rejects an empty IN list.
        node.sql = members.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("platform IN (%1)").arg(members.join(", "));
    } else if (kind < 13) {
        static const QStringList names{"ipad", "ipod", "iphone", "any_ios"};
        const int n = below(4);
        j = {{"source", "ios_device_type"}, {"data_type", "options"}, {"operator", "is"}, {"qualifier", names.at(n)}};
        // The order of the names must follow the numbers in Client::ios: n = 2 is "iphone" and
        // gives ios = 3.
        node.sql = n == 3 ? QStringLiteral("ios IN (1, 2, 3)") : QStringLiteral("ios = %1").arg(n + 1);
    } else if (kind < 16) {
        const bool user = below(2);
        const bool recursive = below(2);
        const bool in = below(3) != 0;
        QStringList groups;
        for (const auto& entry : m_population.groups)
            groups.append(entry.first);
        groups.append(QString()); // no group text: nobody is in it
        const QString group = groups.at(below(groups.size()));
        j = {{"source", user ? "ldap_user" : "ldap_computer"},
             {"data_type", recursive ? "ldap_group_specifier_recursive" : "ldap_group_specifier_non_recursive"},
             {"operator", in ? "in" : "in_not"},
             {"qualifier", group}};
        const QString exists =
            QStringLiteral("EXISTS (SELECT 1 FROM %1 n JOIN group_members g ON g.member = n.name WHERE n.client = "
                           "clients.id AND g.grp = %2 AND g.deep = %3)")
                .arg(user ? "user_names" : "computer_names", literal(group), recursive ? "1" : "0");
        // A client without directory names, or a group without members, has no row to join. EXISTS
        // is then false, so "in_not" matches the client.
        node.sql = in ? exists : "NOT " + exists;
    } else if (kind < 17) {
        j = {{"source", "legacy_inventory"}, {"data_type", "string"}, {"operator", below(2) ? "in" : "is"},
             {"qualifier", pickText("name")}};
        node.sql = QStringLiteral("1=0");
    } else {
        const Query& q = m_population.queries.at(below(int(m_population.queries.size())));
        const bool in = below(4) != 0;
        j = {{"source", "inventory"}, {"data_type", "query"}, {"operator", in ? "in" : "in_not"}, {"qualifier", q.document}};
        // A query that was not run has its condition ignored. In the other case NOT IN cannot give
        // NULL, as id is the primary key.
        if (!q.hasResults)
            node.sql = in ? QStringLiteral("1=0") : QStringLiteral("1=1");
        else
            node.sql = QStringLiteral("id %1 (SELECT id FROM clients WHERE %2)").arg(in ? "IN" : "NOT IN", q.condition);
    }
    // Only leaves are recorded here. checkTrees() compares the sizes of these sets with fixed
    // counts at its end.
    operatorsUsed.insert(j.value("operator").toString());
    dataTypesUsed.insert(j.value("data_type").toString());
    fieldsUsed.insert(j.value("source").toString());
    // Unknown values are NULL in the table: a leaf is true or false, never NULL.
    node.sql = "COALESCE((" + node.sql + "), 1=0)";
    return node;
}

TreeGenerator::Node TreeGenerator::logical(int depth)
{
    const bool all = below(2);
    // The root gets one to six children, while a nested rule gets none to four and so may be
    // empty.
    const int count = depth == 0 ? 1 + below(6) : below(5);
    std::vector<Node> children;
    QJsonArray expressions;
    for (int i = 0; i < count; ++i) {
        // One child in four is a nested rule until depth 3, where only leaves are made. This
        // bounds the recursion.
        Node child = depth < 3 && below(4) == 0 ? logical(depth + 1) : expression();
        expressions.append(child.json);
        children.push_back(child);
    }
    Node node;
    node.json = QJsonObject{{"logic", all ? "all" : "any"}, {"expressions", expressions}};
    if (children.empty()) {
        // The parent still receives the JSON with its empty list, so the evaluator has to handle
        // the empty rule itself.
        node.missing = true;
        return node;
    }
    // The evaluator's fold: [a, b, c] is L(a, L(b, c)); one child c is L(c, neutral).
    const QString op = all ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    // Two missing sides give false, and the result no longer counts as missing, so it takes full
    // part in the next step of the fold.
    const auto combine = [&](const Node& left, const Node& right) {
        Node r;
        if (!left.missing && !right.missing)
            r.sql = "(" + left.sql + op + right.sql + ")";
        else if (!left.missing)
            r.sql = left.sql;
        else if (!right.missing)
            r.sql = right.sql;
        else
            r.sql = QStringLiteral("(1=0)");
        return r;
    };
    Node folded;
    if (children.size() == 1) {
        Node neutral;
        neutral.sql = all ? QStringLiteral("(1=1)") : QStringLiteral("(1=0)");
        folded = combine(children.front(), neutral);
    } else {
        // Folding from the right matters once rules are empty. Under "all", [a, empty, empty]
        // first becomes false and then a AND false, but [empty, empty, a] gives a both times and
        // ends as a.
        folded = combine(children.at(children.size() - 2), children.back());
        for (int i = int(children.size()) - 3; i >= 0; --i)
            folded = combine(children.at(i), folded);
    }
    node.sql = folded.sql;
    return node;
}

// Each call carries on the same random sequence, so a tree depends on the seed and on the calls
// before it.
Tree TreeGenerator::next()
{
    const Node root = logical(0);
    const QJsonObject document{{"type", "smart_group"}, {"version", 2}, {"criteria", root.json}};
    return {QJsonDocument(document).toJson(QJsonDocument::Compact), root.missing ? QStringLiteral("1=0") : root.sql};
}

} // namespace sgoracle
