// Messages of 32 MiB back to back on client.42.x.get_status, a subject the device refuses, from
// one publisher for a while (default 20 s), beside protected get_status from the server at 20 a
// second, through a real nats-server (max_payload 64 MiB; max_pending and write_deadline its
// defaults, or HX_NATS_MAX_PENDING and HX_NATS_WRITE_DEADLINE as tests/peers/nats reads them).
// Run twice in the same process: against a minimal nats.c subscriber that answers get_status
// with an empty reply and drops everything else at once (what any subscriber gets from this bus
// under this flood), and against the device's controller, its protection handler and an
// answerer in a thread of its own that refuses what the daemon refuses. Prints for both the
// share of the server's commands answered, the times the bus cut the subscriber, and the ratio
// of the shares.
//
//   LargeRefusedFlood_bench [SECONDS [MIB]]
#include "BusBench.h"

#include "core/messaging/MessagingNames.h"
#include "core/messaging/Subscription.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/NatsPayloadCipher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bench::BenchSecurity;

constexpr int kRate = 20;

struct Bus : bench::TlsBus {
    natsConnection* server = nullptr;
    natsConnection* flooder = nullptr;

    bool start()
    {
        qputenv("HX_NATS_MAX_PAYLOAD", QByteArray::number(64 << 20));
        if (!startBus())
            return false;
        server = connectAs("responder");
        flooder = connectAs("responder");
        return server && flooder && publishServerKey(server);
    }

    ~Bus()
    {
        natsConnection_Destroy(flooder);
        natsConnection_Destroy(server);
    }
};


// The minimal subscriber: get_status answered with nothing, everything else dropped.
void minimalHandler(natsConnection* connection, natsSubscription*, natsMsg* m, void*)
{
    const char* reply = natsMsg_GetReply(m);
    if (reply && *reply && qstrcmp(natsMsg_GetSubject(m), "client.42.get_status") == 0)
        natsConnection_Publish(connection, reply, nullptr, 0);
    natsMsg_Destroy(m);
}

struct Requests {
    Bus* bus = nullptr;
    bool protectedCommands = false;
    std::vector<QByteArray> replyIVs;
    std::atomic<int> answered{0};

    static void onReply(natsConnection*, natsSubscription*, natsMsg* m, void* closure)
    {
        auto* r = static_cast<Requests*>(closure);
        const QByteArray subject(natsMsg_GetSubject(m));
        const int n = subject.mid(subject.lastIndexOf('.') + 1).toInt();
        if (!r->protectedCommands) {
            // The bus's own no-responders answer carries a status header; the subscriber's has none.
            if (bench::TlsBus::header(m, "Status").isEmpty())
                ++r->answered;
        } else {
            try {
                const QByteArray tag = QByteArray::fromBase64(Bus::header(m, "Auth-Tag"));
                decryptForNATS(QByteArray(natsMsg_GetData(m), natsMsg_GetDataLength(m)), r->bus->sharedKey,
                               r->replyIVs[std::size_t(n)], tag);
                ++r->answered;
            } catch (const std::exception&) {
            }
        }
        natsMsg_Destroy(m);
    }
};

struct Result {
    int sent = 0;
    int answered = 0;
    int flood = 0;
    qint64 cuts = 0;
};

// The flood and the requests, for `seconds`; `cuts` tells how often the subscriber was cut so far.
Result floodAndAsk(Bus& bus, bool protectedCommands, int seconds, int mib, int run, const std::function<qint64()>& cuts)
{
    Result result;
    const qint64 cutsBefore = cuts();
    const int count = kRate * seconds;
    Requests requests;
    requests.bus = &bus;
    requests.protectedCommands = protectedCommands;
    requests.replyIVs.resize(std::size_t(count));
    const QByteArray inbox = QByteArray("_large.") + QByteArray::number(run);
    natsSubscription* replies = nullptr;
    natsConnection_Subscribe(&replies, bus.server, (inbox + ".>").constData(), &Requests::onReply, &requests);
    natsSubscription_SetPendingLimits(replies, -1, -1);
    natsConnection_Flush(bus.server);

    std::atomic<bool> stop{false};
    std::atomic<int> flooded{0};
    std::thread flooder([&] {
        const QByteArray body(mib << 20, 'a');
        while (!stop) {
            if (natsConnection_Publish(bus.flooder, "client.42.x.get_status", body.constData(), int(body.size()))
                    == NATS_OK
                && natsConnection_FlushTimeout(bus.flooder, 10000) == NATS_OK)
                ++flooded;
        }
    });
    const Clock::time_point begin = Clock::now();
    for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_until(begin + std::chrono::microseconds(qint64(n) * 1000000 / kRate));
        const QByteArray reply = inbox + '.' + QByteArray::number(n);
        natsMsg* m = nullptr;
        if (protectedCommands) {
            const QByteArray requestIV = generateRandomIV();
            requests.replyIVs[std::size_t(n)] = generateRandomIV();
            auto [ct, tag] = encryptForNATS(QByteArrayLiteral("{}"), bus.sharedKey, requestIV);
            natsMsg_Create(&m, "client.42.get_status", reply.constData(), ct.constData(), int(ct.size()));
            natsMsgHeader_Set(m, "Request-IV", requestIV.toBase64().constData());
            natsMsgHeader_Set(m, "Reply-IV", requests.replyIVs[std::size_t(n)].toBase64().constData());
            natsMsgHeader_Set(m, "Auth-Tag", tag.toBase64().constData());
        } else {
            natsMsg_Create(&m, "client.42.get_status", reply.constData(), "{}", 2);
        }
        natsConnection_PublishMsg(bus.server, m);
        natsMsg_Destroy(m);
        ++result.sent;
    }
    stop = true;
    flooder.join();
    // Five seconds for the last answers.
    QDeadlineTimer drain(5000);
    while (requests.answered < count && !drain.hasExpired())
        QThread::msleep(20);
    natsSubscription_Unsubscribe(replies);
    natsSubscription_Destroy(replies);
    result.answered = requests.answered;
    result.flood = flooded;
    result.cuts = cuts() - cutsBefore;
    return result;
}

Result runMinimal(Bus& bus, int seconds, int mib)
{
    natsConnection* subscriber = bus.connectAs("device");
    if (!subscriber)
        return {};
    natsSubscription* sub = nullptr;
    natsConnection_Subscribe(&sub, subscriber, "client.42.>", &minimalHandler, nullptr);
    natsConnection_Flush(subscriber);
    const auto reconnects = [subscriber] {
        natsStatistics* stats = nullptr;
        natsStatistics_Create(&stats);
        uint64_t count = 0;
        if (natsConnection_GetStats(subscriber, stats) == NATS_OK)
            natsStatistics_GetCounts(stats, nullptr, nullptr, nullptr, nullptr, &count);
        natsStatistics_Destroy(stats);
        return qint64(count);
    };
    const Result result = floodAndAsk(bus, false, seconds, mib, 1, reconnects);
    natsSubscription_Unsubscribe(sub);
    natsSubscription_Destroy(sub);
    natsConnection_Destroy(subscriber);
    return result;
}

Result runDevice(Bus& bus, int seconds, int mib)
{
    msg::nats::MessagingController controller;
    BenchSecurity identity(bus.dir.filePath(QStringLiteral("identity")));
    controller.addEncryptedSubject("client.\\d+.get_status");
    auto handler = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&controller, identity);
    auto* h = handler.get();
    controller.setClientMessageSecurityHandler(std::move(handler));
    controller.configureClientConnection(bus.configuration());
    QDeadlineTimer ready(10000);
    while (!h->hasKey() && !ready.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    if (!h->hasKey()) {
        std::fprintf(stderr, "no key agreed\n");
        return {};
    }
    QThread thread;
    bench::RecordedAnswerer answerer(&controller, QByteArrayLiteral("client.42.get_status"));
    answerer.moveToThread(&thread);
    thread.start();
    controller.subscribe(QByteArray("client.42.>"), &answerer, &bench::RecordedAnswerer::onCommand);
    controller.publish(msg::Message("bench.sync", "x"));
    std::atomic<qint64> connections{0};
    QObject::connect(&controller, &msg::nats::MessagingController::connected, [&] { ++connections; });
    // The controller's own thread runs its reconnection: this one, between the steps below.
    Result result;
    std::atomic<bool> done{false};
    std::thread asking([&] {
        result = floodAndAsk(bus, true, seconds, mib, 2, [&] { return connections.load(); });
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    asking.join();
    thread.quit();
    thread.wait();
    return result;
}

void print(const char* name, const Result& r, int seconds)
{
    std::printf("%-34s %4d of %4d answered (%5.1f %%), %3d large messages in %d s, cut %lld times\n", name,
                r.answered, r.sent, r.sent ? 100.0 * r.answered / r.sent : 0.0, r.flood, seconds,
                static_cast<long long>(r.cuts));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int mib = argc > 2 ? std::clamp(atoi(argv[2]), 1, 63) : 32;
    Bus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "could not start the bus\n");
        return 1;
    }
    std::printf("messages of %d MiB back to back on a refused subject, get_status at %d a second\n", mib, kRate);
    const Result minimal = runMinimal(bus, seconds, mib);
    print("minimal subscriber (drops all)", minimal, seconds);
    const Result device = runDevice(bus, seconds, mib);
    print("device's controller", device, seconds);
    if (minimal.answered > 0)
        std::printf("share answered, device / minimal subscriber: %.2f\n",
                    (double(device.answered) / device.sent) / (double(minimal.answered) / minimal.sent));
    return 0;
}
