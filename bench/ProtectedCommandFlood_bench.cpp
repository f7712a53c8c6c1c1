// Protected commands from the server at a steady rate (default 1,000 a second for 60 s) through
// a real nats-server to the device's controller, protection handler and replay guard, answered
// from a thread of their own as the daemon's messaging thread answers them. Run twice in the same
// process: with the guard recording every command durably before it runs, and with the guard in
// memory only (the same check, nothing kept on disk). Prints, for both, the commands answered,
// the answer times (p50, p99, max) and the ratio of the p99s.
//
//   ProtectedCommandFlood_bench [RATE [SECONDS]]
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
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using bench::BenchSecurity;

struct Bus : bench::TlsBus {
    natsConnection* server = nullptr;

    bool start()
    {
        if (!startBus())
            return false;
        server = connectAs("responder");
        return server && publishServerKey(server);
    }

    ~Bus() { natsConnection_Destroy(server); }
};


struct Flood {
    Bus* bus = nullptr;
    std::vector<QByteArray> replyIVs;
    std::vector<Clock::time_point> sent;
    std::vector<double> ms;
    std::atomic<int> answered{0};
    std::atomic<int> unreadable{0};
    std::mutex lock;

    static void onReply(natsConnection*, natsSubscription*, natsMsg* m, void* closure)
    {
        auto* f = static_cast<Flood*>(closure);
        const Clock::time_point now = Clock::now();
        const QByteArray subject(natsMsg_GetSubject(m));
        const int n = subject.mid(subject.lastIndexOf('.') + 1).toInt();
        try {
            const QByteArray tag = QByteArray::fromBase64(Bus::header(m, "Auth-Tag"));
            decryptForNATS(QByteArray(natsMsg_GetData(m), natsMsg_GetDataLength(m)), f->bus->sharedKey, f->replyIVs[n],
                           tag);
            std::lock_guard guard(f->lock);
            f->ms.push_back(std::chrono::duration<double, std::milli>(now - f->sent[n]).count());
            ++f->answered;
        } catch (const std::exception&) {
            ++f->unreadable;
        }
        natsMsg_Destroy(m);
    }
};

struct Result {
    int sent = 0;
    int answered = 0;
    int unreadable = 0;
    double p50 = 0, p99 = 0, max = 0;
};

Result runFlood(Bus& bus, const QString& seenFolder, int rate, int seconds, int run)
{
    Result result;
    msg::nats::MessagingController controller;
    BenchSecurity identity(bus.dir.filePath(QStringLiteral("identity%1").arg(run)));
    controller.addEncryptedSubject("client.\\d+.get_status");
    auto handler = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&controller, identity);
    auto* h = handler.get();
    if (!seenFolder.isEmpty())
        h->keepSeenRequestsIn(seenFolder);
    controller.setClientMessageSecurityHandler(std::move(handler));
    controller.configureClientConnection(bus.configuration());
    QDeadlineTimer ready(10000);
    while (!h->hasKey() && !ready.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    if (!h->hasKey()) {
        std::fprintf(stderr, "no key agreed\n");
        return result;
    }
    QThread thread;
    bench::RecordedAnswerer answerer(&controller);
    answerer.moveToThread(&thread);
    thread.start();
    controller.subscribe(QByteArray("client.42.>"), &answerer, &bench::RecordedAnswerer::onCommand);
    // The publication flushes the device's connection: its subscription is on the server.
    controller.publish(msg::Message("bench.sync", "x"));

    const int count = rate * seconds;
    Flood flood;
    flood.bus = &bus;
    flood.replyIVs.resize(std::size_t(count));
    flood.sent.resize(std::size_t(count));
    flood.ms.reserve(std::size_t(count));
    const QByteArray inbox = QByteArray("_flood.") + QByteArray::number(run);
    natsSubscription* replies = nullptr;
    natsConnection_Subscribe(&replies, bus.server, (inbox + ".>").constData(), &Flood::onReply, &flood);
    natsSubscription_SetPendingLimits(replies, -1, -1);
    natsConnection_Flush(bus.server);

    const Clock::time_point begin = Clock::now();
    for (int n = 0; n < count; ++n) {
        std::this_thread::sleep_until(begin + std::chrono::microseconds(qint64(n) * 1000000 / rate));
        const QByteArray requestIV = generateRandomIV();
        flood.replyIVs[std::size_t(n)] = generateRandomIV();
        auto [ct, tag] = encryptForNATS(QByteArrayLiteral("{}"), bus.sharedKey, requestIV);
        natsMsg* m = nullptr;
        const QByteArray reply = inbox + '.' + QByteArray::number(n);
        natsMsg_Create(&m, "client.42.get_status", reply.constData(), ct.constData(), int(ct.size()));
        natsMsgHeader_Set(m, "Request-IV", requestIV.toBase64().constData());
        natsMsgHeader_Set(m, "Reply-IV", flood.replyIVs[std::size_t(n)].toBase64().constData());
        natsMsgHeader_Set(m, "Auth-Tag", tag.toBase64().constData());
        {
            std::lock_guard guard(flood.lock);
            flood.sent[std::size_t(n)] = Clock::now();
        }
        natsConnection_PublishMsg(bus.server, m);
        natsMsg_Destroy(m);
        ++result.sent;
    }
    // Ten seconds for the last answers.
    QDeadlineTimer drain(10000);
    while (flood.answered + flood.unreadable < count && !drain.hasExpired())
        QThread::msleep(20);
    natsSubscription_Unsubscribe(replies);
    natsSubscription_Destroy(replies);
    thread.quit();
    thread.wait();
    std::lock_guard guard(flood.lock);
    std::sort(flood.ms.begin(), flood.ms.end());
    result.answered = flood.answered;
    result.unreadable = flood.unreadable;
    if (!flood.ms.empty()) {
        const auto at = [&](double q) {
            return flood.ms[std::min(flood.ms.size() - 1, std::size_t(q * flood.ms.size()))];
        };
        result.p50 = at(0.5);
        result.p99 = at(0.99);
        result.max = flood.ms.back();
    }
    return result;
}

void print(const char* name, const Result& r)
{
    std::printf("%-28s sent %6d answered %6d unreadable %d  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", name, r.sent,
                r.answered, r.unreadable, r.p50, r.p99, r.max);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rate = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int seconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    Bus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "could not start the bus\n");
        return 1;
    }
    std::printf("%d protected commands a second for %d s\n", rate, seconds);
    const Result memoryOnly = runFlood(bus, QString(), rate, seconds, 1);
    print("replay check in memory only", memoryOnly);
    const Result recorded = runFlood(bus, bus.dir.filePath("seen_requests"), rate, seconds, 2);
    print("recorded durably", recorded);
    if (memoryOnly.p99 > 0)
        std::printf("p99 recorded / memory only: %.2f\n", recorded.p99 / memoryOnly.p99);
    return recorded.answered == recorded.sent && memoryOnly.answered == memoryOnly.sent ? 0 : 2;
}
