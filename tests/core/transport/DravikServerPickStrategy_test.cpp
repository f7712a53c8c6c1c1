// The order in which relays are tried: reachable ones with a measured latency first, then the
// unknown ones, unreachable ones never; the priority strategy keeps configuration order, the
// latency strategy sorts by latency; and which servers count as preferred over a reference.
#include "core/transport/DravikServerLatencyPickStrategy.h"
#include "core/transport/DravikServerPickStrategy.h"
#include "core/transport/DravikServerPriorityPickStrategy.h"

#include <gtest/gtest.h>

namespace {

using HX::DravikServerStatus;

DravikServerStatus relay(const char* host, qint32 status, qint32 latency, bool alternate = false)
{
    DravikServerStatus s(QString::fromLatin1(host), 8443);
    s.status = status;
    s.latencyMs = latency;
    s.viaAlternatePort = alternate;
    return s;
}

QStringList hosts(const QList<DravikServerStatus>& list)
{
    QStringList out;
    for (const DravikServerStatus& s : list)
        out << s.host;
    return out;
}

constexpr qint32 U = DravikServerStatus::Unknown;
constexpr qint32 X = DravikServerStatus::Unreachable;
constexpr qint32 R = DravikServerStatus::Reachable;

struct OrderCase {
    const char* name;
    QList<DravikServerStatus> statuses;
    QStringList priority;
    QStringList latency;
};

TEST(DravikServerPickStrategy, OrderTable)
{
    const QList<OrderCase> cases = {
        {"empty", {}, {}, {}},
        {"all unreachable", {relay("a", X, -1), relay("b", X, -1)}, {}, {}},
        {"reachable before unknown, unreachable left out",
         {relay("u", U, -1), relay("x", X, -1), relay("slow", R, 90), relay("fast", R, 5)},
         {"slow", "fast", "u"},
         {"u", "fast", "slow"}},
        {"reachable without a measured latency is left out", {relay("odd", R, -1), relay("ok", R, 3)}, {"ok"}, {"ok"}},
        {"configuration order among reachable", {relay("c", R, 30), relay("a", R, 10), relay("b", R, 20)},
         {"c", "a", "b"}, {"a", "b", "c"}},
    };
    HX::DravikServerPriorityPickStrategy priority;
    HX::DravikServerLatencyPickStrategy latency;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosts(priority.pickedServers(c.statuses)), c.priority);
        EXPECT_EQ(hosts(latency.pickedServers(c.statuses)), c.latency);
    }
}

TEST(DravikServerPickStrategy, DefaultIsPriority)
{
    auto strategy = HX::DravikServerPickStrategy::createDefaultStrategy();
    ASSERT_TRUE(strategy);
    EXPECT_NE(dynamic_cast<HX::DravikServerPriorityPickStrategy*>(strategy.get()), nullptr);
}

TEST(DravikServerPickStrategy, PreferredServers)
{
    HX::DravikServerPriorityPickStrategy priority;
    const QList<DravikServerStatus> reference = {relay("b", R, 1), relay("a", R, 1), relay("c", R, 1)};
    // "a" moved ahead of "b": it is preferred; "b" is in the reference at index 0 ≤ 1: stop.
    EXPECT_EQ(hosts(priority.preferredServersAvailable({relay("a", R, 1), relay("b", R, 1), relay("c", R, 1)},
                                                       reference, relay("b", R, 1))),
              QStringList({"a"}));
    // Same order as the reference: nothing is preferred.
    EXPECT_TRUE(priority.preferredServersAvailable(reference, reference, relay("b", R, 1)).isEmpty());
    // The current server reached on its alternate port comes alone.
    EXPECT_EQ(hosts(priority.preferredServersAvailable({relay("cur", R, 1, true), relay("z", R, 1)}, reference,
                                                       relay("cur", R, 1))),
              QStringList({"cur"}));
    // Not in the reference at all: every such entry is preferred.
    EXPECT_EQ(hosts(priority.preferredServersAvailable({relay("n1", R, 1), relay("n2", R, 1)}, reference,
                                                       relay("b", R, 1))),
              QStringList({"n1", "n2"}));
}

TEST(DravikServerStatus, EqualityAndLogForm)
{
    DravikServerStatus a = relay("Relay", R, 5);
    DravikServerStatus b = relay("Relay", X, -1);
    EXPECT_EQ(a, b); // status and latency are not compared
    EXPECT_NE(a, relay("relay", R, 5)); // host is case-sensitive
    EXPECT_NE(a, relay("Relay", R, 5, true));
    EXPECT_EQ(b.toString(), QStringLiteral("DravikServerStatus{host=Relay port=8443 status=unreachable}"));
    EXPECT_EQ(DravikServerStatus(QStringLiteral("h"), 1).toString(),
              QStringLiteral("DravikServerStatus{host=h port=1 status=unknown}"));
}

} // namespace
