// The default TLS configuration built at start-up against the machine's own CA store (read
// with the openssl command) and against a real TLS server.
#include "core/startup/Startup.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// SHA-256 fingerprints as 32 raw bytes, the form in which both helpers below return theirs, so the
// sets can be intersected and subtracted directly.
const QSet<QByteArray> kDistrusted = {
    QByteArray::fromHex("D7A7A0FB5D7E2731D771E9484EBCDEF71D5F0C3E0A2948782BC83EE0EA699EF4"),
    QByteArray::fromHex("86A1ECBA089C4A8D3BBE2734C612BA341D813E043CF9E8A862CD5C57A36BBE6B"),
    QByteArray::fromHex("7DD78D5F4F13459A83DFF9ABBBA62EDBAF6F2D102BF257FD712F4D9F2746ED8D"),
    QByteArray::fromHex("F2EDAAFF3D9B701FB4D14C9F285F8C0BAD90FC3BCC1FA07D47F4718EDABA34A5"),
};

// SHA-256 fingerprints of the system store's certificates, as the openssl command computes them.
QSet<QByteArray> storeFingerprints()
{
    QByteArray out, err;
    // xargs runs up to four shells at a time with at most 16 files each. The trailing "_" fills
    // $0, so the first file is not swallowed. A certificate that openssl cannot read ends its
    // shell with 1, which makes xargs, the last command of the pipe, and so rc non-zero.
    const int rc = hxtest::runProgram(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("ls /etc/ssl/certs/*.pem | xargs -P 4 -n 16 sh -c "
                        "'for f; do openssl x509 -in \"$f\" -noout -fingerprint -sha256 || exit 1; done' _")},
        &out, &err);
    EXPECT_EQ(rc, 0) << err.toStdString();
    QSet<QByteArray> result;
    // A line reads like "sha256 Fingerprint=AB:CD:...". What follows the "=" loses its colons and
    // is decoded to raw bytes. The empty piece after the last newline has no "=" and is passed
    // over. Files that hold the same certificate count once in the set.
    for (const QByteArray& line : out.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            result.insert(QByteArray::fromHex(line.mid(eq + 1).replace(':', "")));
    }
    return result;
}

// digest() returns raw bytes without colons or hex, which makes these entries comparable with
// those from the openssl command.
QSet<QByteArray> fingerprints(const QList<QSslCertificate>& certs)
{
    QSet<QByteArray> result;
    for (const QSslCertificate& c : certs)
        result.insert(c.digest(QCryptographicHash::Sha256));
    return result;
}

bool openssl(const QStringList& args, const QString& dir)
{
    QByteArray out, err;
    // openssl writes its files relative to the working folder.
    const QStringList shell = QStringList{QStringLiteral("-c"), QStringLiteral("cd \"$0\" && exec openssl \"$@\""), dir} + args;
    const int rc = hxtest::runProgram(QStringLiteral("/bin/sh"), shell, &out, &err);
    EXPECT_EQ(rc, 0) << args.join(' ').toStdString() << "\n" << err.toStdString();
    return rc == 0;
}

// A test CA and a server certificate for localhost/127.0.0.1 signed by it, in `dir`.
bool makeTestPki(const QString& dir)
{
    QDir().mkpath(dir);
    QFile ext(dir + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write("basicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n"
              "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    // Closing flushes the extensions to disk; the last openssl call reads the file.
    ext.close();
    // The order is fixed: the CA key and certificate first, then the server's key and request,
    // then the certificate that the CA signs from that request. The && chain stops at the first
    // failure, as each step reads files of the earlier ones.
    return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=HX Test CA",
                    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                   dir)
        && openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     "server.key", "-out", "server.csr", "-subj", "/CN=localhost"},
                    dir)
        && openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
                    dir);
}

} // namespace

TEST(DefaultTlsConfiguration, LacksExactlyTheDistrustedRootsOfTheSystemStore)
{
    const QSet<QByteArray> store = storeFingerprints();
    // Guards against a store that is empty or was hardly read, with which the comparisons below
    // would say little.
    ASSERT_GT(store.size(), 50);
    const QSet<QByteArray> presentDistrusted = store & kDistrusted;
    // Debian 12's store still carries Comodo AAA Services root and emSign ECC Root CA - G3.
    EXPECT_FALSE(presentDistrusted.isEmpty());

    // Installs the process-wide default configuration, which the next line reads back.
    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);
    const QSet<QByteArray> configured = fingerprints(QSslConfiguration::defaultConfiguration().caCertificates());
    // Equality works both ways: no distrusted root may remain, and no other root may get lost. In
    // a store of 140 roots with two distrusted ones, exactly the other 138 are expected.
    EXPECT_EQ(configured, store - kDistrusted);
    EXPECT_FALSE(configured.intersects(kDistrusted));
    EXPECT_EQ(configured.size(), store.size() - presentDistrusted.size());
}

TEST(DefaultTlsConfiguration, HandshakeUnderATestCaStillSucceeds)
{
    const QString dir = hxtest::tempPath("pki");
    ASSERT_TRUE(makeTestPki(dir));
    hxtest::Peer server(QStringLiteral("openssl-s-server"), {dir + "/server.pem", dir + "/server.key"});
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    // Has to run before the sockets are created, because a QSslSocket takes over the default
    // configuration when it is constructed.
    initMetaTypesAndNetworkLayer(false, QSslSocket::AutoVerifyPeer);
    const QList<QSslCertificate> testCa = QSslCertificate::fromPath(dir + "/ca.pem");
    ASSERT_EQ(testCa.size(), 1);

    {
        // The inner scope destroys this socket before the second connection is made to the same
        // server.
        QSslSocket socket;
        // sslConfiguration() returns a copy. The test CA therefore reaches this socket only and
        // not the default, which the second socket relies on.
        QSslConfiguration config = socket.sslConfiguration();
        config.addCaCertificates(testCa);
        socket.setSslConfiguration(config);
        // Connects to the address but checks the certificate against the name localhost, the third
        // argument, so the test needs no name lookup.
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(server.port()),
                                      QStringLiteral("localhost"));
        ASSERT_TRUE(socket.waitForEncrypted(20000)) << socket.errorString().toStdString();
        EXPECT_TRUE(socket.sslHandshakeErrors().isEmpty());
        EXPECT_EQ(socket.peerCertificate().subjectInfo(QSslCertificate::CommonName).value(0), "localhost");
        socket.disconnectFromHost();
    }

    // Without the test CA the same server is refused: verification is really on.
    QSslSocket untrusting;
    untrusting.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(server.port()),
                                      QStringLiteral("localhost"));
    EXPECT_FALSE(untrusting.waitForEncrypted(20000));
    // Handshake errors show that the certificate was rejected; a mere time-out would also make
    // waitForEncrypted return false.
    EXPECT_FALSE(untrusting.sslHandshakeErrors().isEmpty());
}
