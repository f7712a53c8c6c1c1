// One smart group of 20 rules judged for 100,000 clients, against SQLite counting the same
// clients with the equivalent WHERE clause over an indexed in-memory table, in the same run.
// Read BM_SmartGroupEvaluation against BM_SqliteWhereClause as a ratio (goal: at most 1); the
// ratio of interleaved rounds is printed at the end.
#include "admin/smartgroup/ExpressionBuilder.h"
#include "admin/smartgroup/Rule.h"
#include "core/foundation/PlatformTools.h"
#include "core/startup/Startup.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds one seeded set of clients twice, as structs for the evaluator and as rows of an indexed
// in-memory SQLite table, then times how long each side takes to count the members of one group.
// The condition is written twice, as a JSON rule document and as a WHERE clause, so a change to
// one needs the matching change in the other. The clients are created on first use and shared by
// the registered benchmarks and the closing ratio. The benchmark comparing both counts reports an
// error when they differ, which is what ties the two wordings together.
constexpr int kClients = 100000;

// users[i] and the row with id i + 1 describe the same client. There is no destructor, so
// returning or copying the struct leaves the connection open for the statements prepared on it
// later.
struct Population {
    std::vector<PerUserExpressionData> users;
    sqlite3* db = nullptr;
};

// The qualifier is a QJsonValue so that single texts and the arrays of "in" and "in_not" pass
// through the same helper.
QJsonObject rule(const char* source, const char* dataType, const char* op, const QJsonValue& qualifier)
{
    return QJsonObject{{"source", source}, {"data_type", dataType}, {"operator", op}, {"qualifier", qualifier}};
}

// 20 rules under "all" of two "any" groups, and the same as SQL.
QByteArray groupDocument()
{
    const QJsonArray first{
        rule("client_name", "string", "begins", "lab-1"),
        rule("client_name", "string", "contains", "-42"),
        rule("client_name", "string", "ends", "7"),
        rule("client_name", "string", "is", "web-0003"),
        rule("client_name", "string", "in", QJsonArray{"db-0010", "db-0011", "db-0012"}),
        rule("client_comment", "string", "is", "spare"),
        rule("client_comment", "string", "contains", "floor"),
        rule("client_platform", "options", "is", "W"),
        rule("ios_device_type", "options", "is", "any_ios"),
        rule("client_subnet", "string", "is", "7"),
    };
    // The second group pairs "x" with the PowerPC and Intel Mac constants and "iphone" with ios =
    // 3. An empty comment satisfies "in_not", as '' NOT IN (...) does in SQL, because it is stored
    // as an empty text and not as NULL.
    const QJsonArray second{
        rule("client_ip", "ip", "begins", "10.1."),
        rule("client_ip", "ip", "contains", ".9"),
        rule("client_subnet", "string", "begins", "2"),
        rule("client_name", "string", "<", "m"),
        rule("client_name", "string", ">=", "x"),
        rule("client_comment", "string", "ends", "er"),
        rule("client_comment", "string", "in_not", QJsonArray{"spare", "loaner"}),
        rule("ios_device_type", "options", "is", "iphone"),
        rule("client_platform", "options", "is", "x"),
        rule("client_name", "string", "begins", "kiosk"),
    };
    const QJsonObject criteria{{"logic", "all"},
                               {"expressions", QJsonArray{QJsonObject{{"logic", "any"}, {"expressions", first}},
                                                          QJsonObject{{"logic", "any"}, {"expressions", second}}}}};
    return QJsonDocument(QJsonObject{{"type", "smart_group"}, {"version", 2}, {"criteria", criteria}})
        .toJson(QJsonDocument::Compact);
}

// Codes 3 and 12 give "3,12", ready for an IN list without quotes. An empty list gives IN (),
// which SQLite accepts and which matches nothing.
QString platformList(const QList<quint8>& codes)
{
    QStringList texts;
    for (quint8 c : codes)
        texts.append(QString::number(c));
    return texts.join(',');
}

QByteArray groupWhere()
{
    const QString mac = platformList(PlatformTools::getMacPPCPlatformConstants() + PlatformTools::getMacIntelPlatformConstants());
    // The '%7' in the LIKE pattern also looks like a place marker to QString. It survives because
    // the two-text arg() fills the lowest numbers, %1 and %2; a third argument without its own %3
    // would overwrite it.
    return QStringLiteral(
               "(name LIKE 'lab-1%' OR name LIKE '%-42%' OR name LIKE '%7' OR name = 'web-0003' OR name IN "
               "('db-0010','db-0011','db-0012') OR comment = 'spare' OR comment LIKE '%floor%' OR platform IN (%1) OR "
               "ios IN (1,2,3) OR subnet = '7') AND (ip LIKE '10.1.%' OR ip LIKE '%.9%' OR subnet LIKE '2%' OR "
               "lower(name) < 'm' OR lower(name) >= 'x' OR comment LIKE '%er' OR comment NOT IN ('spare','loaner') OR "
               "ios = 3 OR platform IN (%2) OR name LIKE 'kiosk%')")
        .arg(platformList(PlatformTools::getWinPlatformConstants()), mac)
        .toUtf8();
}

// The static is filled by the lambda on the first call and returned by reference afterwards, so
// both sides read the same clients.
Population& population()
{
    static Population p = [] {
        Population pop;
        // The fixed seed repeats the same clients from run to run with the same library. All draws
        // come from this one generator, so adding or moving a draw changes the clients after it
        // and the member count.
        std::mt19937 random(5);
        const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const QStringList prefixes{"lab", "web", "db", "mac", "kiosk", "xserve", "ops"};
        const QStringList comments{"", "spare", "loaner", "floor 2", "printer", "server"};
        const auto& platforms = PlatformTools::getSmartGroupDescriptionAndPlatformList();
        sqlite3_open(":memory:", &pop.db);
        sqlite3_exec(pop.db, "PRAGMA case_sensitive_like = ON;"
                             "CREATE TABLE clients (id INTEGER PRIMARY KEY, name TEXT, comment TEXT, platform INTEGER,"
                             " ip TEXT, subnet TEXT, ios INTEGER); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(pop.db, "INSERT INTO clients VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < kClients; ++i) {
            PerUserExpressionData u;
            u.clientId = ucgid_t(quint64(i + 1));
            // Numbers are padded to four digits: 42 gives "lab-0042", so the rule for "-42" hits
            // 4200 to 4299 and not 42.
            u.clientName = prefixes.at(below(prefixes.size())) + QStringLiteral("-%1").arg(below(10000), 4, 10, QChar('0'));
            u.clientComment = comments.at(below(comments.size()));
            // About one client in eight has no known platform. It still gets a value in the
            // struct, so the flag has to decide; the table stores NULL instead.
            u.platformKnown = below(8) != 0;
            u.platform = platforms.at(below(platforms.size())).constant;
            // The third part runs from 0 to 39 and serves as the subnet, so "7" hits about one
            // client in 40, while "begins 2" hits 2 and 20 to 29.
            const QString ip = QStringLiteral("10.%1.%2.%3").arg(below(4)).arg(below(40)).arg(1 + below(250));
            u.ipAddress = QHostAddress(ip);
            u.iosDeviceTypeKnown = below(4) == 0;
            u.iosDeviceType = 1 + below(3);
            pop.users.push_back(u);

            const QByteArray name = u.clientName.toUtf8(), comment = u.clientComment.toUtf8(), ipText = ip.toUtf8();
            const QByteArray subnet = ip.split('.').at(2).toUtf8();
            sqlite3_bind_int64(insert, 1, i + 1);
            // SQLITE_TRANSIENT makes SQLite copy the text, since these byte arrays end with the
            // loop turn.
            sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, comment.constData(), int(comment.size()), SQLITE_TRANSIENT);
            // A comparison with NULL is never true, so an unknown platform can't make an OR term
            // match.
            if (u.platformKnown)
                sqlite3_bind_int(insert, 4, u.platform);
            else
                sqlite3_bind_null(insert, 4);
            sqlite3_bind_text(insert, 5, ipText.constData(), int(ipText.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, subnet.constData(), int(subnet.size()), SQLITE_TRANSIENT);
            if (u.iosDeviceTypeKnown)
                sqlite3_bind_int(insert, 7, u.iosDeviceType);
            else
                sqlite3_bind_null(insert, 7);
            sqlite3_step(insert);
            // A reset keeps the old bindings, which is harmless because all seven parameters are
            // bound again on the next turn.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        // Building the indexes after the rows costs less than updating them on every insert.
        // ANALYZE gives the query planner statistics for choosing among them.
        sqlite3_exec(pop.db,
                     "COMMIT; CREATE INDEX c_name ON clients(name); CREATE INDEX c_comment ON clients(comment);"
                     "CREATE INDEX c_platform ON clients(platform); CREATE INDEX c_ip ON clients(ip);"
                     "CREATE INDEX c_subnet ON clients(subnet); CREATE INDEX c_ios ON clients(ios); ANALYZE;",
                     nullptr, nullptr, nullptr);
        return pop;
    }();
    return p;
}

int evaluate(ExpressionBuilder& builder, const ExpressionEvaluationData& data)
{
    int count = 0;
    for (const PerUserExpressionData& user : population().users)
        count += builder.matches(&data, &user) ? 1 : 0;
    return count;
}

// The reset lets a finished statement run again. count(*) without GROUP BY yields exactly one row,
// so a single step is enough, and the value is read before the next reset discards it.
int sqliteCount(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_step(statement);
    return sqlite3_column_int(statement, 0);
}

// The caller owns the statement and must finalize it. Preparing also creates the clients if
// nothing has done so yet.
sqlite3_stmt* prepareCount()
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "SELECT count(*) FROM clients WHERE " + groupWhere();
    sqlite3_prepare_v2(population().db, sql.constData(), -1, &statement, nullptr);
    return statement;
}

void BM_SqliteWhereClause(benchmark::State& state)
{
    // Prepared before the loop, so the timing covers running the query and not parsing it or
    // filling the table.
    sqlite3_stmt* statement = prepareCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(sqliteCount(statement));
    state.counters["members"] = sqliteCount(statement);
    sqlite3_finalize(statement);
    state.SetItemsProcessed(state.iterations() * kClients);
}
BENCHMARK(BM_SqliteWhereClause)->Unit(benchmark::kMillisecond);

void BM_SmartGroupEvaluation(benchmark::State& state)
{
    const QSharedPointer<Rule> root(Rule::constructFromByteArray(groupDocument(), false));
    ExpressionBuilder builder;
    builder.buildEvaluator(root);
    const ExpressionEvaluationData data;
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluate(builder, data));
    const int members = evaluate(builder, data);
    state.counters["members"] = members;
    // Both sides must count the same clients, or the ratio means nothing.
    sqlite3_stmt* statement = prepareCount();
    // Checked after the timed loop, so the comparison costs the measurement nothing.
    if (sqliteCount(statement) != members)
        state.SkipWithError("the smart group and the WHERE clause disagree");
    sqlite3_finalize(statement);
    state.SetItemsProcessed(state.iterations() * kClients);
}
BENCHMARK(BM_SmartGroupEvaluation)->Unit(benchmark::kMillisecond);

// The two sides timed in turns within one run, so that the machine's load meets both alike.
void printRatio()
{
    const QSharedPointer<Rule> root(Rule::constructFromByteArray(groupDocument(), false));
    ExpressionBuilder builder;
    builder.buildEvaluator(root);
    const ExpressionEvaluationData data;
    sqlite3_stmt* statement = prepareCount();
    // Returns milliseconds from a clock that never goes backwards. DoNotOptimize keeps the
    // compiler from dropping a call whose result is otherwise unused.
    const auto time = [](const auto& run) {
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(run());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    std::vector<double> ratios;
    // Larger than any real time, so the first round replaces both.
    double ours = 1e300, sqlite = 1e300;
    for (int round = 0; round < 15; ++round) {
        const double a = time([&] { return evaluate(builder, data); });
        const double b = time([&] { return sqliteCount(statement); });
        ours = std::min(ours, a);
        sqlite = std::min(sqlite, b);
        // Dividing within a round compares neighbours in time: 30 ms against 40 ms gives 0.75,
        // even if the next round is slower on both sides.
        ratios.push_back(a / b);
    }
    sqlite3_finalize(statement);
    // Sorting puts the minimum first and the maximum last; with 15 rounds, index 7 is the median.
    std::sort(ratios.begin(), ratios.end());
    std::string load;
    // Where this file can't be read, the text stays empty and the line is printed without a load.
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("\nsmart group %.1f ms, SQLite %.1f ms (best of 15 interleaved rounds); ratio smart group / SQLite: "
                "min %.2f median %.2f max %.2f (goal <= 1.0); load average %s\n",
                ours, sqlite, ratios.front(), ratios[ratios.size() / 2], ratios.back(), load.c_str());
}

} // namespace

// Initialize takes the library's own flags out of argv. The ratio is printed whichever benchmarks
// a filter selects, since it is not a registered benchmark.
int main(int argc, char** argv)
{
    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio();
    return 0;
}
