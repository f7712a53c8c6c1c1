// A protected request round trip through the bus controller (AES-256-GCM both ways, the
// handler's headers) against a raw nats.c request/reply of the same payload, on the same
// nats-server over TLS, in the same run. The responder plays the server in-process. Read the
// printed ratio, not the absolute times.
#include "BusBench.h"

#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/NatsPayloadCipher.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QByteArray kPayload(256, 'p');

using bench::BenchSecurity;

struct Bus : bench::TlsBus {
    natsConnection* responder = nullptr;
    natsSubscription* rawSub = nullptr;
    natsSubscription* protectedSub = nullptr;
    natsConnection* rawClient = nullptr;

    static void onRaw(natsConnection* nc, natsSubscription*, natsMsg* m, void*)
    {
        natsConnection_Publish(nc, natsMsg_GetReply(m), natsMsg_GetData(m), natsMsg_GetDataLength(m));
        natsMsg_Destroy(m);
    }

    static void onProtected(natsConnection* nc, natsSubscription*, natsMsg* m, void* closure)
    {
        const QByteArray& key = static_cast<Bus*>(closure)->sharedKey;
        const QByteArray plain = decryptForNATS(QByteArray(natsMsg_GetData(m), natsMsg_GetDataLength(m)), key,
                                                QByteArray::fromBase64(header(m, "Request-IV")),
                                                QByteArray::fromBase64(header(m, "Auth-Tag")));
        auto [ct, tag] = encryptForNATS(plain, key, QByteArray::fromBase64(header(m, "Reply-IV")));
        natsMsg* reply = nullptr;
        natsMsg_Create(&reply, natsMsg_GetReply(m), nullptr, ct.constData(), int(ct.size()));
        natsMsgHeader_Set(reply, "Auth-Tag", tag.toBase64().constData());
        natsConnection_PublishMsg(nc, reply);
        natsMsg_Destroy(reply);
        natsMsg_Destroy(m);
    }

    bool start()
    {
        if (!startBus())
            return false;
        responder = connectAs("responder");
        rawClient = connectAs("responder");
        if (!responder || !rawClient)
            return false;
        natsConnection_Subscribe(&rawSub, responder, "bench.raw", &Bus::onRaw, this);
        natsConnection_Subscribe(&protectedSub, responder, "bench.protected", &Bus::onProtected, this);
        return publishServerKey(responder);
    }

    ~Bus()
    {
        natsSubscription_Destroy(rawSub);
        natsSubscription_Destroy(protectedSub);
        natsConnection_Destroy(responder);
        natsConnection_Destroy(rawClient);
    }
};

Bus* bus = nullptr;
msg::nats::MessagingController* controller = nullptr;
std::map<std::string, double> nsPerRound;

void BM_RawRequestReply(benchmark::State& state)
{
    for (auto _ : state) {
        natsMsg* reply = nullptr;
        if (natsConnection_Request(&reply, bus->rawClient, "bench.raw", kPayload.constData(), int(kPayload.size()),
                                   2000)
            != NATS_OK) {
            state.SkipWithError("raw request failed");
            break;
        }
        natsMsg_Destroy(reply);
    }
}

void BM_ProtectedRequest(benchmark::State& state)
{
    for (auto _ : state) {
        const msg::Message reply =
            controller->request(msg::Message("bench.protected", kPayload), std::chrono::milliseconds(2000), {});
        if (reply.payload() != kPayload) {
            state.SkipWithError("protected reply differs");
            break;
        }
    }
}

class Collect : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            nsPerRound[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_RawRequestReply)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ProtectedRequest)->MinTime(2.0)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Bus b;
    if (!b.start()) {
        std::fprintf(stderr, "could not start the bus\n");
        return 1;
    }
    bus = &b;
    {
        msg::nats::MessagingController c;
        BenchSecurity identity(b.dir.filePath("identity"));
        auto handler = std::make_unique<msg::nats::DeviceMessageSecurityHandler>(&c, identity);
        auto* h = handler.get();
        c.setClientMessageSecurityHandler(std::move(handler));
        c.configureClientConnection(b.configuration());
        QDeadlineTimer deadline(10000);
        while (!h->hasKey() && !deadline.hasExpired())
            QThread::msleep(20);
        if (!h->hasKey()) {
            std::fprintf(stderr, "no key agreed\n");
            return 1;
        }
        controller = &c;
        Collect reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        controller = nullptr;
    }
    double raw = 0, protectedRound = 0;
    for (const auto& [name, ns] : nsPerRound) {
        if (name.rfind("BM_RawRequestReply", 0) == 0)
            raw = ns;
        if (name.rfind("BM_ProtectedRequest", 0) == 0)
            protectedRound = ns;
    }
    if (raw > 0 && protectedRound > 0)
        std::printf("protected / raw round trip: %.2f\n", protectedRound / raw);
    return 0;
}
