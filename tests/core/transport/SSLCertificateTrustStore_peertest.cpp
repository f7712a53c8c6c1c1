// The built daemon's trust store as an administrator meets it: the server's CA copied into
// /private/var/Halvex/trust_store makes the server trusted, unless another account owns or may
// write that folder; then the server's TLS is not trusted and the daemon says why in its log,
// once. The TLS request shown is the daemon's certificate clearing (`hxcld -clearCertificate`)
// against a recording HTTPS server on loopback; the log line is the running daemon's.
#include "support/CertFactory.h"
#include "support/RecordingHttpsServer.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFingerprint = "0123456789abcdef0123456789abcdef01234567";

QByteArray plist(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

struct Placement {
    const char* name;
    uid_t owner;
    mode_t mode;
    QByteArray refusal; // why the folder is refused; empty when it is sound
};

const Placement kPlacements[] = {
    {"root's alone", 0, 0755, {}},
    {"another account's", 65534, 0755, "belongs to another account (owner 65534, mode 0755)"},
    {"writable by every account", 0, 0777, "is writable by other accounts (owner 0, mode 0777)"},
    {"root's alone again", 0, 0755, {}},
};

class HxcldTrustStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "handing the folder to another account needs root";
        ASSERT_TRUE(m_server.started()) << m_server.error().toStdString();
        m_server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/auth/client/clear_certificates", 200,
                                                        "{\"SUCCESS\": [\"" + kFingerprint + "\"]}"));
        QDir().mkpath(m_store);
        hxtest::writeTempFile("private/var/Halvex/trust_store/server-ca.pem", m_server.caCertificate().toPem());
        // A fresh CA for clients: the identity's check at start needs no download of it.
        m_clients.createCa(QStringLiteral("Client CA"));
        hxtest::writeTempFile("private/var/Halvex/ca_for_clients.crt", m_clients.ca().certificatePem);
        QDir().mkpath(hxtest::tempPath("usr/local/etc"));
        hxtest::writeTempFile("usr/local/etc/hxcld.plist", plist("<key>server</key><string>localhost</string>"));
        QDir().mkpath(hxtest::tempPath("Library/Preferences"));
        hxtest::writeTempFile("Library/Preferences/com.halvex.Client.plist",
                              plist("<key>ClientMachineFingerprint</key><string>" + kFingerprint + "</string>"));
    }

    void place(const Placement& p)
    {
        ASSERT_EQ(::chown(qPrintable(m_store), p.owner, 0), 0);
        ASSERT_EQ(::chmod(qPrintable(m_store), p.mode), 0);
    }
    int clearings() const
    {
        int count = 0;
        for (const hxtest::RecordedRequest& request : m_server.requests())
            count += request.path() == "/auth/client/clear_certificates";
        return count;
    }
    QByteArray refusalLine(const Placement& p) const
    {
        return "|FATAL|CLIENT|SSLCertificateTrustStore refuses CA certificates that another account could have placed: \""
            + m_store.toUtf8() + "\" " + p.refusal;
    }

    hxtest::RecordingHttpsServer m_server;
    hxtest::CertFactory m_clients{hxtest::tempPath("certs")};
    const QString m_store = hxtest::tempPath("private/var/Halvex/trust_store");
    const QString m_log = hxtest::tempPath("private/var/log/hxcld.log");
};

TEST_F(HxcldTrustStore, TheServersTlsIsTrustedOnlyWithItsCaInAFolderOfRootsAlone)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        place(p);
        const int before = clearings();
        QByteArray out, err;
        const int code = hxtest::runProgram(
            QStringLiteral(HX_HXCLD_ROOTED),
            {hxtest::tempRoot(), QStringLiteral("-clearCertificate"), QStringLiteral("-serverPort"),
             QString::number(m_server.port()), QStringLiteral("-token"), QStringLiteral("{a3f5c9e2-17b8-4d60-9e4b-c2d8f0a61b57}")},
            &out, &err, 60000);
        EXPECT_EQ(code, 0) << err.toStdString();
        if (p.refusal.isEmpty()) {
            EXPECT_TRUE(out.contains("Cleared the certificate successfully.")) << out.toStdString() << err.toStdString();
            EXPECT_EQ(clearings(), before + 1);
        } else {
            // The handshake fails on the untrusted CA: the request never reaches the server.
            EXPECT_TRUE(err.contains("Could not contact the server: SSL handshake failed")) << out.toStdString() << err.toStdString();
            EXPECT_EQ(clearings(), before) << "the request went out over an untrusted connection";
        }
    }
}

// The running daemon reads its trust store more than once at start; the refusal is one line.
TEST_F(HxcldTrustStore, TheDaemonSaysOnceWhyItRefusesTheFolder)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.name);
        place(p);
        QFile::remove(m_log);
        QProcess daemon;
        daemon.start(QStringLiteral(HX_HXCLD_ROOTED), {hxtest::tempRoot()});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        // Past the trust store and the identity's first check.
        QDeadlineTimer deadline(60000);
        while (!hxtest::fileContents(m_log).contains("Falling back to no certificate") && !deadline.hasExpired()
               && daemon.state() == QProcess::Running)
            QThread::msleep(50);
        daemon.terminate();
        ASSERT_TRUE(daemon.waitForFinished(30000));
        const QByteArray text = hxtest::fileContents(m_log);
        ASSERT_TRUE(text.contains("SSL trust store updated with ")) << text.toStdString();
        if (p.refusal.isEmpty()) {
            EXPECT_FALSE(text.contains("SSLCertificateTrustStore refuses")) << text.toStdString();
            EXPECT_FALSE(text.contains("SSL trust store updated with 0 certificate(s).")) << text.toStdString();
        } else {
            EXPECT_EQ(text.count("SSLCertificateTrustStore refuses"), 1) << text.toStdString();
            EXPECT_EQ(text.count(refusalLine(p)), 1) << text.toStdString();
            EXPECT_FALSE(text.contains("SSL trust store updated with 1 certificate(s).")) << text.toStdString();
        }
    }
}

} // namespace
