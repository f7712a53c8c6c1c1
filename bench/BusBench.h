#pragma once
// Shared by the bus benchmarks: a real nats-server over TLS (tests/peers/nats) with its own CA,
// certificates for the server, the device and the in-process party playing the management
// server, and the server's request/reply key pair published where the device reads it; the
// device's identity for the controller, and the configuration that points it at the bus.

#include "core/messaging/MessagingControllerBase.h"
#include "core/messaging/MessagingNames.h"
#include "core/transport/KeyAgreement.h"
#include "core/transport/Security.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <nats/nats.h>

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <string>

namespace bench {

// A device identity with nothing to check or request.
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

inline bool runIn(const QString& dir, const QStringList& args, const QString& program = "openssl")
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct TlsBus {
    QTemporaryDir dir;
    QString state;
    int port = 0;
    // The key the device and the server agree on for protected messages.
    QByteArray sharedKey;

    TlsBus() = default;
    TlsBus(const TlsBus&) = delete;
    TlsBus& operator=(const TlsBus&) = delete;
    ~TlsBus() { QProcess::execute(QStringLiteral(HX_SOURCE_DIR "/tests/peers/nats"), {"stop", state}); }

    // The certificates, then the server; false when either fails.
    bool startBus() { return makeCertificates() && startServer(); }

    natsConnection* connectAs(const QString& name)
    {
        natsOptions* o = nullptr;
        natsOptions_Create(&o);
        const std::string url = "tls://127.0.0.1:" + std::to_string(port);
        natsOptions_SetURL(o, url.c_str());
        natsOptions_SetSecure(o, true);
        natsOptions_SetCATrustedCertificates(o, readFile(dir.filePath("ca.pem")).constData());
        natsOptions_SetExpectedHostname(o, msg::kDravikOrServerHostname.toUtf8().constData());
        natsOptions_SetCertificatesChain(o, readFile(dir.filePath(name + ".pem")).constData(),
                                         readFile(dir.filePath(name + ".key")).constData());
        natsConnection* c = nullptr;
        natsConnection_Connect(&c, o);
        natsOptions_Destroy(o);
        return c;
    }

    // Agrees the shared key and puts the server's public key in the bucket the device reads,
    // through the server's connection.
    bool publishServerKey(natsConnection* server)
    {
        const QSslKey busKey(readFile(dir.filePath("bus.key")), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
        const QSslKey devicePublic(QSslCertificate(readFile(dir.filePath("device.pem"))).publicKey());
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
        const QByteArray pub = readFile(dir.filePath("bus.pub"));
        kvStore_Put(nullptr, kv, "request_reply.public_key", pub.constData(), int(pub.size()));
        kvStore_Destroy(kv);
        jsCtx_Destroy(js);
        return natsConnection_Flush(server) == NATS_OK;
    }

    // What the device's controller connects with.
    gpb_server::NatsConfiguration configuration() const
    {
        gpb_server::NatsConfiguration c;
        c.add_servers("tls://127.0.0.1:" + std::to_string(port));
        c.set_connection_name("bench");
        c.set_ca(readFile(dir.filePath("ca.pem")).toStdString());
        c.set_expected_hostname(msg::kDravikOrServerHostname.toStdString());
        c.set_client_certificate(readFile(dir.filePath("device.pem")).toStdString());
        c.set_client_private_key(readFile(dir.filePath("device.key")).toStdString());
        return c;
    }

    static QByteArray header(natsMsg* m, const char* name)
    {
        const char* v = nullptr;
        return natsMsgHeader_Get(m, name, &v) == NATS_OK ? QByteArray(v) : QByteArray();
    }

private:
    bool makeCertificates()
    {
        const QString d = dir.path();
        if (!runIn(d,
                   {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                    "ca.key", "-out", "ca.pem", "-subj", "/CN=Bench CA", "-days", "2"}))
            return false;
        for (const QString& name : {QStringLiteral("server"), QStringLiteral("device"), QStringLiteral("responder")}) {
            QFile ext(dir.filePath(name + ".ext"));
            ext.open(QIODevice::WriteOnly);
            ext.write("subjectAltName=DNS:" + msg::kDravikOrServerHostname.toUtf8()
                      + ",IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n");
            ext.close();
            if (!runIn(d,
                       {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                        name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name})
                || !runIn(d,
                          {"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                           "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"}))
                return false;
        }
        // The server's request/reply key pair.
        return runIn(d, {"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "bus.key"})
            && runIn(d, {"pkey", "-in", "bus.key", "-pubout", "-out", "bus.pub"});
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
};

// The device's side of a command: checked and recorded, then answered; with `only`, every other
// subject is dropped, as the daemon's command receiver drops what it does not run.
class RecordedAnswerer : public QObject {
public:
    explicit RecordedAnswerer(msg::MessagingControllerBase* controller, const QByteArray& only = {})
        : m_controller(controller)
        , m_only(only)
    { }
    void onCommand(const msg::Message& message)
    {
        if (!m_only.isEmpty() && message.subject() != m_only)
            return;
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
    QByteArray m_only;
};

} // namespace bench
