#pragma once
// A generated population of clients and random smart-group documents, each rule written a second
// time as a SQL condition over the same clients, so that the engine can be checked against a
// database engine's answer. Used by the SQLite test and the PostgreSQL peer test.
//
// Where the smart-group semantics differ from plain SQL the condition says so:
// | case                                     | smart group                                   | SQL written                 |
// |------------------------------------------|-----------------------------------------------|-----------------------------|
// | "is", "in", "contains", "begins", "ends" | case-sensitive                                | =, IN, LIKE (case-sensitive, byte collation) |
// | "<", ">", "<=", ">="                     | case-insensitive: texts equal but for case are equal | lower(a) < lower(b)  |
// | unknown platform, iOS type, IP, subnet   | the value false: no rule matches, "in_not" does | NULL; IS NULL OR NOT IN   |
// | subnet                                   | third dotted part; none for IPv6              | a column filled at insert   |
// | inventory query without results          | "in" false, "in_not" true                     | 1=0 / 1=1                   |
// | legacy inventory field                   | never matches                                 | 1=0                         |
// | empty logical rules                      | a missing side takes the other side's value; both missing: false; a lone empty child: the neutral value | the same fold |
// The SQL uses only what SQLite (with case_sensitive_like) and PostgreSQL (byte collation) share.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace sgoracle {

struct Client {
    qint64 id = 0;
    QString name;
    QString comment;
    int platform = -1; // -1 unknown
    QString ip;        // empty unknown
    int ios = 0;       // 0 unknown
    QStringList userNames;
    QStringList computerNames;
};

struct Query {
    QJsonObject document;
    QString condition; // SQL over the clients table
    bool hasResults = true;
};

struct Population {
    std::vector<Client> clients;
    // group -> (recursive members, direct members)
    std::map<QString, std::pair<QStringList, QStringList>> groups;
    std::vector<Query> queries;
    std::map<int, std::set<int>> platformFamilies; // rule code -> member codes
};

Population makePopulation(int clients, quint32 seed);

struct Tree {
    QByteArray document;  // the stored smart-group JSON
    QString where;        // the equivalent SQL condition
};

class TreeGenerator {
public:
    TreeGenerator(const Population& population, quint32 seed) : m_population(population), m_random(seed) {}
    Tree next();

    std::set<QString> operatorsUsed;
    std::set<QString> dataTypesUsed;
    std::set<QString> fieldsUsed;

private:
    struct Node {
        QJsonObject json;
        bool missing = false; // builds to nothing (an empty logical rule)
        QString sql;
    };
    Node logical(int depth);
    Node expression();
    QString pickText(const QString& column);
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    const Population& m_population;
    std::mt19937 m_random;
};

QString literal(const QString& text);

} // namespace sgoracle
