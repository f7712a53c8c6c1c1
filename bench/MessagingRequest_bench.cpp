// A protected request round trip through the bus controller (AES-256-GCM both ways, the
// handler's headers) against a raw nats.c request/reply of the same payload, on the same
// nats-server over TLS, in the same run. The responder plays the server in-process. Read the
// printed ratio, not the absolute times.
#include "core/messaging/MessagingNames.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/KeyAgreement.h"
#include "core/transport/NatsPayloadCipher.h"
#include "core/transport/Security.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <map>
#include <memory>

namespace {

const QByteArray kPayload(256, 'p');

class BenchSecurity : public Security {
public:
    explicit BenchSecurity(const QString& dir) : Security(dir, "key.pem", "cert.pem") {}

protected:
    void fallbackToUntrusted() override {}
    bool checkCertificateImpl() override { return false; }
    bool sendCertificateSigningRequest() override { return false; }
    void retryLaterCheckCertificate() override {}
    QString getCommonName() const override { return "bench"; }
};

bool run(const QString& dir, const QStringList& args, const QString& program = "openssl")
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Bus {
    QTemporaryDir dir;
    QString state;
    int port = 0;
    natsConnection* responder = nullptr;
    natsSubscription* rawSub = nullptr;
    natsSubscription* protectedSub = nullptr;
    natsConnection* rawClient = nullptr;
    QByteArray sharedKey;

    bool makeCertificates()
    {
        const QString d = dir.path();
        if (!run(d, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                     "ca.key", "-out", "ca.pem", "-subj", "/CN=Bench CA", "-days", "2"}))
            return false;
        for (const QString& name : {QStringLiteral("server"), QStringLiteral("device"), QStringLiteral("responder")}) {
            QFile ext(dir.filePath(name + ".ext"));
            ext.open(QIODevice::WriteOnly);
            ext.write("subjectAltName=DNS:" + msg::kDravikOrServerHostname.toUtf8()
                      + ",IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n");
            ext.close();
            if (!run(d, {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                         name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name})
                || !run(d, {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                            "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"}))
                return false;
        }
        // The server's request/reply key pair.
        return run(d, {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "bus.key"})
               && run(d, {"pkey", "-in", "bus.key", "-pubout", "-out", "bus.pub"});
    }

    bool startServer()
    {
        state = dir.filePath("nats");
        QProcess p;
        p.start(QStringLiteral(HX_SOURCE_DIR "/tests/peers/nats"),
                {"start", state, "--cert", dir.filePath("server.pem"), "--key", dir.filePath("server.key"), "--ca",
                 dir.filePath("ca.pem")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return false;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.startsWith("PORT="))
                port = line.mid(5).toInt();
        return port > 0;
    }

    natsConnection* connectAs(const QString& name)
    {
        natsOptions* o = nullptr;
        natsOptions_Create(&o);
        const std::string url = "tls://127.0.0.1:" + std::to_string(port);
        natsOptions_SetURL(o, url.c_str());
        natsOptions_SetSecure(o, true);
        natsOptions_SetCATrustedCertificates(o, read(dir.filePath("ca.pem")).constData());
        natsOptions_SetExpectedHostname(o, msg::kDravikOrServerHostname.toUtf8().constData());
        natsOptions_SetCertificatesChain(o, read(dir.filePath(name + ".pem")).constData(),
                                         read(dir.filePath(name + ".key")).constData());
        natsConnection* c = nullptr;
        natsConnection_Connect(&c, o);
        natsOptions_Destroy(o);
        return c;
    }

    static void onRaw(natsConnection* nc, natsSubscription*, natsMsg* m, void*)
    {
        natsConnection_Publish(nc, natsMsg_GetReply(m), natsMsg_GetData(m), natsMsg_GetDataLength(m));
        natsMsg_Destroy(m);
    }

    static QByteArray header(natsMsg* m, const char* name)
    {
        const char* v = nullptr;
        return natsMsgHeader_Get(m, name, &v) == NATS_OK ? QByteArray(v) : QByteArray();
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
        if (!makeCertificates() || !startServer())
            return false;
        responder = connectAs("responder");
        rawClient = connectAs("responder");
        if (!responder || !rawClient)
            return false;
        const QSslKey busKey(read(dir.filePath("bus.key")), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
        const QSslKey devicePublic(QSslCertificate(read(dir.filePath("device.pem"))).publicKey());
        sharedKey = HX::deriveSharedSecret(busKey, devicePublic);
        natsConnection_Subscribe(&rawSub, responder, "bench.raw", &Bus::onRaw, this);
        natsConnection_Subscribe(&protectedSub, responder, "bench.protected", &Bus::onProtected, this);
        // The server key in the bucket the device reads.
        jsOptions jo;
        jsOptions_Init(&jo);
        jo.Domain = "server";
        jsCtx* js = nullptr;
        natsConnection_JetStream(&js, responder, &jo);
        kvConfig kc;
        kvConfig_Init(&kc);
        kc.Bucket = "HalvexServer";
        kvStore* kv = nullptr;
        if (js_CreateKeyValue(&kv, js, &kc) != NATS_OK)
            return false;
        const QByteArray pub = read(dir.filePath("bus.pub"));
        kvStore_Put(nullptr, kv, "request_reply.public_key", pub.constData(), int(pub.size()));
        kvStore_Destroy(kv);
        jsCtx_Destroy(js);
        return natsConnection_Flush(responder) == NATS_OK;
    }

    gpb_server::NatsConfiguration configuration() const
    {
        gpb_server::NatsConfiguration c;
        c.add_servers("tls://127.0.0.1:" + std::to_string(port));
        c.set_connection_name("bench");
        c.set_ca(read(dir.filePath("ca.pem")).toStdString());
        c.set_expected_hostname(msg::kDravikOrServerHostname.toStdString());
        c.set_client_certificate(read(dir.filePath("device.pem")).toStdString());
        c.set_client_private_key(read(dir.filePath("device.key")).toStdString());
        return c;
    }

    ~Bus()
    {
        natsSubscription_Destroy(rawSub);
        natsSubscription_Destroy(protectedSub);
        natsConnection_Destroy(responder);
        natsConnection_Destroy(rawClient);
        QProcess::execute(QStringLiteral(HX_SOURCE_DIR "/tests/peers/nats"), {"stop", state});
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
