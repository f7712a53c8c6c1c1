// Protected commands from the server at a steady rate (default 1,000 a second for 60 s) through
// a real nats-server to the device's controller, protection handler and replay guard, answered
// from a thread of their own as the daemon's messaging thread answers them. Run twice in the same
// process: with the guard recording every command durably before it runs, and with the guard in
// memory only (the same check, nothing kept on disk). Prints, for both, the commands answered,
// the answer times (p50, p99, max) and the ratio of the p99s.
//
//   ProtectedCommandFlood_bench [RATE [SECONDS]]
#include "core/messaging/MessagingNames.h"
#include "core/messaging/Subscription.h"
#include "core/messaging/nats/DeviceMessageSecurityHandler.h"
#include "core/messaging/nats/MessagingController.h"
#include "core/transport/KeyAgreement.h"
#include "core/transport/NatsPayloadCipher.h"
#include "core/transport/Security.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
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

class BenchSecurity : public Security {
public:
    explicit BenchSecurity(const QString& dir)
        : Security(dir, "key.pem", "cert.pem")
    { }

protected:
    void fallbackToUntrusted() override { }
    bool checkCertificateImpl() override { return false; }
    bool sendCertificateSigningRequest() override { return false; }
    void retryLaterCheckCertificate() override { }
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
    natsConnection* server = nullptr;
    QByteArray sharedKey;

    bool makeCertificates()
    {
        const QString d = dir.path();
        if (!run(d,
                 {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "ca.key",
                  "-out", "ca.pem", "-subj", "/CN=Bench CA", "-days", "2"}))
            return false;
        for (const QString& name : {QStringLiteral("server"), QStringLiteral("device"), QStringLiteral("responder")}) {
            QFile ext(dir.filePath(name + ".ext"));
            ext.open(QIODevice::WriteOnly);
            ext.write("subjectAltName=DNS:" + msg::kDravikOrServerHostname.toUtf8()
                      + ",IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n");
            ext.close();
            if (!run(d,
                     {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", name + ".key",
                      "-out", name + ".csr", "-subj", "/CN=" + name})
                || !run(d,
                        {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                         "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"}))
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

    static QByteArray header(natsMsg* m, const char* name)
    {
        const char* v = nullptr;
        return natsMsgHeader_Get(m, name, &v) == NATS_OK ? QByteArray(v) : QByteArray();
    }

    bool start()
    {
        if (!makeCertificates() || !startServer())
            return false;
        server = connectAs("responder");
        if (!server)
            return false;
        const QSslKey busKey(read(dir.filePath("bus.key")), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
        const QSslKey devicePublic(QSslCertificate(read(dir.filePath("device.pem"))).publicKey());
        sharedKey = HX::deriveSharedSecret(busKey, devicePublic);
        jsOptions jo;
        jsOptions_Init(&jo);
        jo.Domain = "server";
        jsCtx* js = nullptr;
        natsConnection_JetStream(&js, server, &jo);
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
        return natsConnection_Flush(server) == NATS_OK;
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
        natsConnection_Destroy(server);
        QProcess::execute(QStringLiteral(HX_SOURCE_DIR "/tests/peers/nats"), {"stop", state});
    }
};

// The device's side of a command, in its own thread: checked and recorded, then answered.
class Answerer : public QObject {
public:
    explicit Answerer(msg::MessagingControllerBase* controller)
        : m_controller(controller)
    { }
    void onCommand(const msg::Message& message)
    {
        QString why;
        if (m_controller->awaitRequestRecorded(message, &why) != msg::RequestCheck::Recorded)
            return;
        try {
            m_controller->reply(message, QByteArrayLiteral("{\"status\":\"idle\"}"), {});
        } catch (const std::exception&) {
        }
    }

private:
    msg::MessagingControllerBase* m_controller;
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
    Answerer answerer(&controller);
    answerer.moveToThread(&thread);
    thread.start();
    controller.subscribe(QByteArray("client.42.>"), &answerer, &Answerer::onCommand);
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
