// A GET into a sink goes through the transport's own download path (DownloadReply: HTTP/1.1
// over our TLS channel) or, where that path cannot take it, through Qt's HTTP stack. Every
// behaviour of a download is shown on both paths against nginx and the scripted HTTPS server:
// the record, resume rules, error bodies, retries of a cut body, chunked bodies, the TLS
// policy, client certificates, cookies, redirects kept to their origin, time-outs, the shutdown
// flag and bounded memory; and for a table of answers both paths give the same record.
#include "core/foundation/CRC32.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/DownloadReply.h"
#include "core/http/NetworkManager.h"
#include "core/transport/TcpConnect.h"
#include "support/Ports.h"
#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/ProcessMemory.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestRoot.h"
#include "support/ShutdownAfter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using NetworkPrivate::DownloadReply;

// The test parameter. Qt forces the download through Qt's HTTP stack, Own lets DownloadReply take
// it.
enum class Path { Qt, Own };

// Fills whole 32-bit words and then cuts the surplus. A size of 5 is rounded up to 8 bytes, filled
// as two quint32 values and truncated to 5; a size that is a multiple of 4 loses nothing.
QByteArray randomBytes(qsizetype size)
{
    // The buffer may start uninitialized because fillRange overwrites all the words it holds.
    // Without the rounding, the division by 4 below would leave up to three trailing bytes unset.
    QByteArray bytes((size + 3) / 4 * 4, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes.truncate(size);
    return bytes;
}

// The ASSERT macros return from this helper alone. A failure is recorded for the test, but the
// caller carries on unless it checks for itself.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// A file that cannot be opened reads as an empty array, so a comparison with non-empty expected
// data fails instead of stopping the test here.
QByteArray contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Keeps a running CRC only and stops taking data for a second at the start and halfway.
class StallingSink : public QIODevice {
public:
    // Opens itself, so a new sink is ready for writing. The expected size serves just to find the
    // halfway mark.
    explicit StallingSink(qint64 expected)
        : m_expected(expected)
    {
        open(QIODevice::WriteOnly);
    }
    // A sequential device has no position to go back to, so data written here cannot be cut off
    // and replaced later.
    bool isSequential() const override { return true; }
    HX::CRC32 crc;
    // Counts the bytes accepted so far. It also tells writeData where in the body the next block
    // lies, so it must grow only after the stall check.
    std::atomic<qint64> received{0};

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 before = received.load();
        // The second condition holds for the one block that crosses the middle. With 100 bytes
        // expected, a block of 20 arriving after 40 goes from below 50 to 60 and sleeps; the next
        // one starts at 60 and does not. A first block that already crosses the middle sleeps
        // once, not twice.
        if (before == 0 || (before < m_expected / 2 && before + length >= m_expected / 2))
            QThread::sleep(1);
        crc.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(data), length);
        received += length;
        // The full length is reported as taken, so the sink slows the transfer by blocking and not
        // by short writes.
        return length;
    }

private:
    qint64 m_expected;
};

class DownloadPathsBase {
protected:
    // The order matters: the CA must exist before the server certificate is issued, and the
    // certificate and the www directory before nginx is started with their paths. An ASSERT that
    // fails here leaves the remaining steps undone.
    void setUpPeers()
    {
        // A short delay between retries keeps the tests that run through several attempts quick,
        // such as the refused handshakes with three retries each.
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(20);
        factory = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = factory->createCa("Test CA");
        hxtest::CertRequest request;
        request.commonName = "127.0.0.1";
        // Both the name and the address are in the certificate, so one nginx can be reached as two
        // different origins without a name mismatch.
        request.dnsNames = {"localhost"};
        request.ipAddresses = {"127.0.0.1"};
        serverCert = factory->issue(request);
        ASSERT_FALSE(serverCert.isNull()) << factory->error().toStdString();
        QDir().mkpath(hxtest::tempPath("www/files"));
        resource = randomBytes(300 * 1024);
        writeFile(hxtest::tempPath("www/files/blob.bin"), resource);
        // This is 5,242,897 bytes, far more than the 300 KiB resource. The odd 17 bytes keep the
        // length off a round block size, and the /gone answer is compared with this file.
        writeFile(hxtest::tempPath("www/files/error-body.bin"), randomBytes(5 * 1024 * 1024 + 17));
        nginx = std::make_unique<hxtest::Peer>(
            "nginx", QStringList{serverCert.certificatePath, serverCert.keyPath, hxtest::tempPath("www")});
        ASSERT_TRUE(nginx->started()) << nginx->error().toStdString();
        // This replaces the CA list of the process-wide default with the test CA alone. Requests
        // without a configuration of their own start from this default.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);
        ASSERT_TRUE(scripted.started()) << scripted.error().toStdString();
        // Must come after setDefaultConfiguration above. That call installs a copy taken earlier,
        // which would discard whatever the scripted server had added to the default before it.
        scripted.trustInDefaultConfiguration();
    }

    // The host can be changed to localhost to reach the same server and port under another origin,
    // which the cross-origin redirect test relies on.
    QUrl url(const QString& path, const QString& host = "127.0.0.1") const
    {
        return QUrl(QString("https://%1:%2%3").arg(host).arg(nginx->port()).arg(path));
    }
    // The leading slash of the path is dropped because the rest is appended straight to the base
    // URL: "/cut" is joined as "cut".
    QUrl scriptedUrl(const QString& path) const { return QUrl(scripted.baseUrl() + path.mid(1)); }
    // Plain http to a port on which the peer gives no answer, so a request there ends by its
    // time-out or by being cancelled.
    QUrl hangUrl() const { return QUrl(QString("http://127.0.0.1:%1/never").arg(nginx->value("HANG_PORT"))); }

    // A file sink holding `prefix` bytes of the resource, positioned at its end.
    std::shared_ptr<QFile> fileSink(const QString& name, qsizetype prefix = 0)
    {
        const QString path = hxtest::tempPath(name);
        writeFile(path, resource.left(prefix));
        auto file = std::make_shared<QFile>(path);
        // ReadWrite keeps the prefix just written, where WriteOnly on its own would truncate the
        // file. A freshly opened file stands at position 0, so the seek below is needed to stop
        // the download from overwriting the prefix.
        EXPECT_TRUE(file->open(QIODevice::ReadWrite));
        file->seek(file->size());
        return file;
    }

    // nginx writes a request's line after its answer went out: wait (bounded) for the lines.
    QStringList accessLog(int expected) const
    {
        // Polls up to 100 times with 30 ms between, so about three seconds at most. If the lines
        // do not come, what was read last is returned, and callers must check the count before
        // they index into it.
        QStringList lines;
        for (int attempt = 0; attempt < 100; ++attempt) {
            QFile file(nginx->stateDir() + "/access.log");
            // The log is opened anew for each attempt, so lines appended since the last read are
            // seen. A failed open keeps the earlier lines and costs one attempt.
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            // More lines than expected also end the wait and are returned in full, so a caller
            // that compares the exact size notices a surplus request already logged.
            if (lines.size() >= expected)
                break;
            QThread::msleep(30);
        }
        return lines;
    }

    // Members are destroyed in reverse order, so both servers go before the certificates and the
    // factory that issued them.
    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca;
    hxtest::IssuedCertificate serverCert;
    std::unique_ptr<hxtest::Peer> nginx;
    hxtest::RecordingHttpsServer scripted;
    // The 307,200 random bytes behind blob.bin. Scripted answers use the same bytes as their body,
    // so the sinks of both servers are checked against one value.
    QByteArray resource;
};

// Runs each of its tests once per path. The tests fetch through get(), which also proves that the
// intended path was used; a test that calls NetworkManager directly loses that check.
class DownloadPaths : public ::testing::TestWithParam<Path>, protected DownloadPathsBase {
protected:
    void SetUp() override
    {
        // The switch is static and outlives a single test, so it is set for each test and not left
        // as the previous one had it.
        DownloadReply::setEnabled(own());
        setUpPeers();
    }
    bool own() const { return GetParam() == Path::Own; }

    // A blocking download that must have taken this test's path.
    NetworkReply get(const QNetworkRequest& request, std::shared_ptr<QIODevice> sink)
    {
        // The counter is compared before and after instead of being reset. It may rise by more
        // than one when an exchange is retried, hence "greater than" and not "plus one"; on the Qt
        // path it must not move.
        const quint64 before = DownloadReply::madeCount();
        const NetworkReply reply = NetworkManager::blockingGet(request, std::move(sink));
        EXPECT_EQ(DownloadReply::madeCount() > before, own()) << "the download took the other path";
        return reply;
    }
};

// The generator turns the parameter into a readable suffix, as in
// Paths/DownloadPaths.ResumeRules/OwnPath, which can be used in a test filter. Google Test
// requires these names to be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Paths, DownloadPaths, ::testing::Values(Path::Qt, Path::Own),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return info.param == Path::Qt ? std::string("QtHttp") : std::string("OwnPath");
                         });

TEST_P(DownloadPaths, WholeDownloadAndItsRecord)
{
    auto sink = fileSink("whole.bin");
    const NetworkReply reply = get(QNetworkRequest(url("/files/blob.bin")), sink);
    // QFile buffers its writes. Closing flushes them, so the second handle that contents() opens
    // sees the whole file.
    sink->close();
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.error, 0);
    EXPECT_EQ(contents(sink->fileName()), resource);
    EXPECT_EQ(reply.contentLength, resource.size());
    // HTTP dates have a resolution of one second while a file system may keep finer times, so both
    // sides are compared in whole seconds.
    EXPECT_EQ(reply.lastModified.toSecsSinceEpoch(),
              QFileInfo(hxtest::tempPath("www/files/blob.bin")).lastModified().toSecsSinceEpoch());
    EXPECT_EQ(reply.replyHeader("content-length"), QByteArray::number(resource.size()));
    EXPECT_EQ(reply.url, url("/files/blob.bin"));
    EXPECT_EQ(reply.peerCertificate, serverCert.certificate());
    EXPECT_EQ(reply.retries, 0);
    // The bytes went to the sink, so the record holds neither a body nor parsed JSON for a
    // successful download.
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_TRUE(reply.json.isNull());
    const QStringList log = accessLog(1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("GET /files/blob.bin ")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("ui=\"Corvane\"")) << log[0].toStdString();
    // The request names its own URL as the referer, although the test sets no such header.
    EXPECT_TRUE(log[0].contains("referer=\"" + url("/files/blob.bin").toString() + "\"")) << log[0].toStdString();
}

// A body that ends exactly where a read of the exchange ends, with no read left to see its end.
TEST_P(DownloadPaths, BodiesEndingOnAReadBoundary)
{
    const qsizetype chunk = NetworkPrivate::NetworkReplyWrapper::kSinkChunkSize;
    // Sizes around one chunk and exactly two chunks cover a last read that is full, one byte short
    // or followed by a single byte. Size 1 covers a body that ends inside its first read.
    for (const qsizetype size : {chunk, 2 * chunk, chunk - 1, chunk + 1, qsizetype(1)}) {
        SCOPED_TRACE(size);
        const QByteArray body = randomBytes(size);
        writeFile(hxtest::tempPath("www/files/boundary.bin"), body);
        auto sink = std::make_shared<QBuffer>();
        sink->open(QIODevice::ReadWrite);
        QNetworkRequest request(url("/files/boundary.bin"));
        request.setTransferTimeout(10000); // a download that never ends fails here
        // How the body is split into reads depends on timing, so each size is tried several times
        // to give an unlucky split a chance to occur.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // Clearing the array does not move the device position. Without the seek the next body
            // would be written at the old offset, behind a gap.
            sink->buffer().clear();
            sink->seek(0);
            const NetworkReply reply = get(request, sink);
            ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
            EXPECT_EQ(sink->data(), body);
        }
    }
}

// An open-ended range is accepted when it starts where the sink ends. With 1000 bytes held, a 206
// adds the other 306,200; a 200 brings all 307,200, so the sink is emptied first. A whole answer
// to bytes=0-99 is more than was asked for, and a sink of 500 bytes does not match a start at
// 1000, so both end in an abort.
TEST_P(DownloadPaths, ResumeRules)
{
    struct Row {
        const char* name;
        const char* path;
        QByteArray range;
        qsizetype prefix;
        int status;    // 0: aborted
    } rows[] = {
        {"206 continues the sink", "/files/blob.bin", "bytes=1000-", 1000, 206},
        {"range ignored, sink cut back to the start", "/norange/blob.bin", "bytes=1000-", 1000, 200},
        {"closed range answered whole", "/norange/blob.bin", "bytes=0-99", 0, 0},
        {"range ignored, sink holds only part", "/norange/blob.bin", "bytes=1000-", 500, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows with the same prefix share a file name. That works because fileSink rewrites the
        // file with the prefix before the row starts.
        auto sink = fileSink(QString("resume-%1.bin").arg(row.prefix), row.prefix);
        QNetworkRequest request(url(row.path));
        request.setRawHeader("Range", row.range);
        const NetworkReply reply = get(request, sink);
        sink->close();
        // An aborted download must say why. Its sink content is not checked here; the comparison
        // of the two paths further down covers that.
        if (row.status == 0) {
            EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);
            EXPECT_FALSE(reply.errorString.isEmpty());
            continue;
        }
        ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.status, row.status);
        EXPECT_EQ(contents(sink->fileName()), resource);
    }
}

TEST_P(DownloadPaths, ErrorBodiesStayOutOfTheSink)
{
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    // A 404 is a final answer: its body goes into the record, the sink stays untouched and no
    // retry is made.
    const NetworkReply missing = get(QNetworkRequest(url("/missing")), sink);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, QNetworkReply::ContentNotFoundError);
    EXPECT_EQ(missing.body, R"({"detail":"no such thing"})");
    EXPECT_TRUE(sink->data().isEmpty());
    EXPECT_EQ(missing.retries, 0);

    // Longer than anything a download holds ahead of its sink.
    const NetworkReply gone = get(QNetworkRequest(url("/gone")), sink);
    EXPECT_EQ(gone.status, 410);
    EXPECT_EQ(gone.error, QNetworkReply::ContentGoneError);
    EXPECT_EQ(gone.body, contents(hxtest::tempPath("www/files/error-body.bin")));
    // The same sink served both requests, so this shows that neither error body leaked into it.
    EXPECT_TRUE(sink->data().isEmpty());
}

TEST_P(DownloadPaths, ACutBodyIsRetriedFromWhereTheSinkStood)
{
    hxtest::ScriptedAnswer cut;
    cut.method = "GET";
    cut.path = "/cut";
    cut.body = resource;
    cut.cutAfter = 100 * 1024;
    cut.times = 1;
    // Copied from the cut answer so that method, path and body agree; just the cut and the limit
    // on its use are lifted.
    hxtest::ScriptedAnswer whole = cut;
    whole.cutAfter = -1;
    whole.times = 0;
    // The cut answer is added first and serves one request, so the retry falls through to the
    // whole one. Swapped, the whole answer would come first and nothing would be cut.
    scripted.addAnswer(cut);
    scripted.addAnswer(whole);

    auto sink = fileSink("cut.bin", 0);
    sink->write("kept"); // before the exchange began: never cut
    const NetworkReply reply = get(QNetworkRequest(scriptedUrl("/cut")), sink);
    sink->close();
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.retries, 1);
    // The exchange starts with the sink at offset 4. The first attempt may leave up to 102,400
    // bytes behind "kept"; the retry goes back to offset 4 and writes the full body, which gives
    // 307,204 bytes with no part doubled.
    EXPECT_EQ(contents(sink->fileName()), "kept" + resource);
    EXPECT_EQ(scripted.requests().size(), 2);
}

TEST_P(DownloadPaths, ChunkedBodyAndRetryAfter)
{
    hxtest::ScriptedAnswer chunked;
    chunked.path = "/chunked";
    chunked.body = resource;
    // The size does not divide the body: 39 chunks of 7777 bytes make 303,303, and a last one
    // carries the remaining 3897. Chunk borders therefore drift against the reads.
    chunked.chunkSize = 7777;
    chunked.headers = {{"Retry-After", "42"}};
    scripted.addAnswer(chunked);
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    const NetworkReply reply = get(QNetworkRequest(scriptedUrl("/chunked")), sink);
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(sink->data(), resource);
    EXPECT_EQ(reply.retryAfter(), 42);
    // A chunked answer has no Content-Length, and the record then keeps 0 and not the number of
    // bytes received.
    EXPECT_EQ(reply.contentLength, 0);
}

// Separates the two reasons for refusing a certificate. One server has a certificate from the
// known CA but for another name, the other has the right address but an unknown CA. Each is tried
// with and without its own certificate among the CA certificates.
TEST_P(DownloadPaths, TlsPolicyTable)
{
    hxtest::CertRequest otherName;
    otherName.commonName = "relay-9";
    otherName.dnsNames = {"relay-9.example"};
    const hxtest::IssuedCertificate mismatched = factory->issue(otherName);
    hxtest::CertFactory foreignFactory(hxtest::tempPath("foreign-pki"));
    // This CA is not put into the default configuration, so the certificate it signs is unknown to
    // the client unless a row adds it.
    ASSERT_FALSE(foreignFactory.createCa("Foreign CA").isNull());
    hxtest::CertRequest foreignRequest;
    foreignRequest.commonName = "127.0.0.1";
    foreignRequest.ipAddresses = {"127.0.0.1"};
    const hxtest::IssuedCertificate foreign = foreignFactory.issue(foreignRequest);
    QDir().mkpath(hxtest::tempPath("www2/files"));
    writeFile(hxtest::tempPath("www2/files/blob.bin"), resource);
    hxtest::Peer mismatchServer("nginx", {mismatched.certificatePath, mismatched.keyPath, hxtest::tempPath("www2")},
                                hxtest::tempPath("nginx-mismatch"));
    hxtest::Peer foreignServer("nginx", {foreign.certificatePath, foreign.keyPath, hxtest::tempPath("www2")},
                               hxtest::tempPath("nginx-foreign"));
    ASSERT_TRUE(mismatchServer.started() && foreignServer.started());

    struct Row {
        const char* name;
        const hxtest::Peer* server;
        QSslSocket::PeerVerifyMode mode;
        bool pinLeaf; // the server's own certificate among the CA certificates
        bool accepted;
    };
    // For a client AutoVerifyPeer means the same as VerifyPeer, so both modes must refuse.
    // Acceptance comes from the pinned certificate or from VerifyNone, and a pinned certificate
    // outweighs a wrong name as well as an unknown issuer.
    const Row rows[] = {
        {"name mismatch, verify peer", &mismatchServer, QSslSocket::VerifyPeer, false, false},
        {"name mismatch only, auto verify", &mismatchServer, QSslSocket::AutoVerifyPeer, false, false},
        {"name mismatch, pinned certificate", &mismatchServer, QSslSocket::VerifyPeer, true, true},
        {"unknown CA, verify peer", &foreignServer, QSslSocket::VerifyPeer, false, false},
        {"unknown CA, auto verify", &foreignServer, QSslSocket::AutoVerifyPeer, false, false},
        {"unknown CA, pinned certificate", &foreignServer, QSslSocket::AutoVerifyPeer, true, true},
        {"unknown CA, no verification", &foreignServer, QSslSocket::VerifyNone, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QNetworkRequest request(QUrl(QString("https://127.0.0.1:%1/files/blob.bin").arg(row.server->port())));
        // A request without a configuration yields a copy of the default, so the test CA is
        // already in it and a row changes only what it tests.
        QSslConfiguration tls = request.sslConfiguration();
        tls.setPeerVerifyMode(row.mode);
        if (row.pinLeaf)
            tls.setCaCertificates({ca.certificate(), row.server == &foreignServer ? foreign.certificate()
                                                                                  : mismatched.certificate()});
        request.setSslConfiguration(tls);
        auto sink = std::make_shared<QBuffer>();
        sink->open(QIODevice::ReadWrite);
        const NetworkReply reply = get(request, sink);
        // An accepted row must deliver the whole body. A refused one makes four attempts, the
        // first and three retries, and must not let a single byte reach the sink.
        if (row.accepted) {
            EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
            EXPECT_EQ(sink->data(), resource);
        } else {
            EXPECT_EQ(reply.error, QNetworkReply::SslHandshakeFailedError) << reply.errorMessage().toStdString();
            EXPECT_EQ(reply.retries, 3); // a refused handshake is retried like any failed one
            EXPECT_TRUE(sink->data().isEmpty());
        }
    }
}

TEST_P(DownloadPaths, ClientCertificateAndCredentialsAcrossOrigins)
{
    const hxtest::IssuedCertificate client = factory->issue("client-a", {}, hxtest::CertUsage::Client);
    QNetworkRequest request(url("/redirect/cross"));
    request.setRawHeader("Authorization", "c2VjcmV0");
    request.setRawHeader("HXAdminId", "7");
    QSslConfiguration tls = request.sslConfiguration();
    tls.setLocalCertificate(client.certificate());
    tls.setPrivateKey(client.key());
    request.setSslConfiguration(tls);
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    const NetworkReply reply = get(request, sink);
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.url, url("/echo", "localhost"));
    EXPECT_EQ(sink->data(), R"({"ok":true})");
    const QStringList log = accessLog(2);
    // One line for the redirect and one for its target. The first shows that the credentials were
    // really sent, without which their absence from the second would prove nothing.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains("auth=\"c2VjcmV0\"")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("client=\"" + QString(client.serialHex) + "\"")) << log[0].toStdString();
    // An absent value may be logged as a dash or as an empty string, so both forms count as "not
    // sent".
    EXPECT_TRUE(log[1].contains("auth=\"-\"") || log[1].contains("auth=\"\"")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("admin=\"-\"") || log[1].contains("admin=\"\"")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("client=\"-\"") || log[1].contains("client=\"\"")) << log[1].toStdString();
}

// A redirect from https to plain http is refused as insecure, and a redirect that keeps leading on
// ends when the limit is reached. Neither may leave a redirect's body in the sink.
TEST_P(DownloadPaths, RefusedRedirectsEndTheDownload)
{
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    const NetworkReply plain = get(QNetworkRequest(url("/redirect/plain")), sink);
    EXPECT_EQ(plain.error, QNetworkReply::InsecureRedirectError);
    const NetworkReply loop = get(QNetworkRequest(url("/redirect/loop")), sink);
    EXPECT_EQ(loop.error, QNetworkReply::TooManyRedirectsError);
    EXPECT_TRUE(sink->data().isEmpty());
}

TEST_P(DownloadPaths, CookiesComeFromAndGoIntoTheJar)
{
    QNetworkCookie seeded("seeded", "s1");
    seeded.setDomain("localhost");
    seeded.setPath("/");
    // The cookie must be in the jar before the first request, which is expected to send exactly
    // this one.
    Q_EMIT NetworkManager::instance()->signalSetCookies({seeded});
    hxtest::ScriptedAnswer first;
    first.path = "/first";
    first.body = "one";
    first.headers = {{"Set-Cookie", "session=abc; Path=/"}};
    hxtest::ScriptedAnswer second;
    second.path = "/second";
    second.body = "two";
    scripted.addAnswer(first);
    scripted.addAnswer(second);
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    EXPECT_TRUE(get(QNetworkRequest(scriptedUrl("/first")), sink).errorString.isEmpty());
    EXPECT_TRUE(get(QNetworkRequest(scriptedUrl("/second")), sink).errorString.isEmpty());
    const QList<hxtest::RecordedRequest> recorded = scripted.requests();
    // The first request can carry just the seeded cookie. The second must carry that one and the
    // cookie set by the first answer, which shows the jar being read and written on this path.
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded[0].header("Cookie"), "seeded=s1");
    EXPECT_TRUE(recorded[1].header("Cookie").contains("session=abc")) << recorded[1].header("Cookie").constData();
    EXPECT_TRUE(recorded[1].header("Cookie").contains("seeded=s1"));
    // The sink is not rewound between the two downloads, so the second body follows the first.
    EXPECT_EQ(sink->data(), "onetwo");
}

TEST_P(DownloadPaths, SilentServerTimesOutAndTheShutdownFlagEndsTheWait)
{
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    QNetworkRequest quick(hangUrl());
    quick.setTransferTimeout(300);
    const NetworkReply timedOut = get(quick, sink);
    EXPECT_FALSE(timedOut.errorString.isEmpty());
    // No answer arrived, so there is no HTTP status; the record marks this with a negative number.
    EXPECT_LT(timedOut.status, 0);

    std::chrono::steady_clock::time_point flagged;
    // The flag is raised 300 ms after the thread starts, while the main thread is blocked in the
    // request below. No transfer time-out is set on that request, so a quick return has to come
    // from the flag.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flagged = std::chrono::steady_clock::now();
        setShutdownRequested();
    });
    const NetworkReply cancelled = NetworkManager::blockingGet(QNetworkRequest(hangUrl()), sink);
    const auto after = std::chrono::steady_clock::now();
    // The join must come before flagged is read: it ends the thread's access to the variable and
    // makes the written time visible here.
    setter.join();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(after - flagged).count(),
              hxtest::kSoonAfterShutdownMs)
        << "the 900 s transfer time-out, not the flag, ended the request";
    EXPECT_EQ(cancelled.error, QNetworkReply::OperationCanceledError);
}

TEST_P(DownloadPaths, StallingSinkKeepsMemoryBounded)
{
    const qint64 size = qint64(64) << 20;
    QFile big(hxtest::tempPath("www/files/big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    HX::CRC32 expected;
    // Writes 64 blocks of 1 MiB and keeps a running CRC, so the test does not hold the file in
    // memory and distort what it measures.
    for (qint64 written = 0; written < size; written += 1 << 20) {
        const QByteArray block = randomBytes(1 << 20);
        expected.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(block.constData()), block.size());
        ASSERT_EQ(big.write(block), block.size());
    }
    big.close();
    auto sink = std::make_shared<StallingSink>(size);
    // The baseline is taken and the peak reset right before the download, so that memory used
    // during the set-up does not count.
    const long before = hxtest::residentKib();
    ASSERT_TRUE(hxtest::resetPeakResident());
    const NetworkReply reply = get(QNetworkRequest(url("/files/big.bin")), sink);
    const long peak = hxtest::peakResidentKib();
    EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(sink->received.load(), size);
    EXPECT_EQ(sink->crc.crc, expected.crc);
    // The figures are in KiB, so the limit is 32 MiB, half the size of the file. A path that went
    // on reading from the server and queued the data while the sink sleeps could exceed it.
    EXPECT_LT(peak - before, 32 * 1024) << "resident before " << before << " KiB, peak " << peak << " KiB";
}

// Downloads one after another reuse the connection of their identity: one per client
// certificate, as for every other request of the transport.
TEST_P(DownloadPaths, ConnectionsAreReusedPerIdentity)
{
    const hxtest::IssuedCertificate client = factory->issue("client-a", {}, hxtest::CertUsage::Client);
    const auto download = [&](bool withCertificate) {
        QNetworkRequest request(url("/files/blob.bin"));
        if (withCertificate) {
            QSslConfiguration tls = request.sslConfiguration();
            tls.setLocalCertificate(client.certificate());
            tls.setPrivateKey(client.key());
            request.setSslConfiguration(tls);
        }
        auto sink = std::make_shared<QBuffer>();
        sink->open(QIODevice::ReadWrite);
        const NetworkReply reply = get(request, sink);
        EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
        EXPECT_EQ(sink->data(), resource);
    };
    // The two identities alternate, so a connection has to survive a download made with the other
    // identity before it is used again.
    download(false);
    download(true);
    download(false);
    download(true);
    const QStringList log = accessLog(4);
    ASSERT_EQ(log.size(), 4);
    // Takes the text after "conn=" up to the next space: "a conn=12 b" becomes "12 b" and then
    // "12".
    const auto connection = [](const QString& line) { return line.section("conn=", 1).section(' ', 0, 0); };
    EXPECT_EQ(connection(log[0]), connection(log[2]));
    EXPECT_EQ(connection(log[1]), connection(log[3]));
    EXPECT_NE(connection(log[0]), connection(log[1]));
    EXPECT_TRUE(log[3].contains("client=\"" + QString(client.serialHex) + "\"")) << log[3].toStdString();
}

// A kept connection that the server drops just as it is chosen: the download goes again on a
// new connection, unnoticed by the exchange.
TEST_P(DownloadPaths, AKeptConnectionTheServerDropsIsReplaced)
{
    hxtest::ScriptedAnswer first;
    first.path = "/first";
    first.body = "one";
    // The first answer leaves its connection open for a while before the server closes it, so the
    // second download can still find it among the kept ones.
    first.lingerCloseMs = 400;
    hxtest::ScriptedAnswer second;
    second.path = "/second";
    second.body = resource;
    scripted.addAnswer(first);
    scripted.addAnswer(second);
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    EXPECT_TRUE(get(QNetworkRequest(scriptedUrl("/first")), sink).errorString.isEmpty());
    sink->buffer().clear();
    sink->seek(0);
    const NetworkReply reply = get(QNetworkRequest(scriptedUrl("/second")), sink);
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    // The replacement happens below the level at which retries are counted, so the record looks
    // like that of a first attempt.
    EXPECT_EQ(reply.retries, 0);
    EXPECT_EQ(sink->data(), resource);
    const QList<hxtest::RecordedRequest> recorded = scripted.requests();
    ASSERT_EQ(recorded.size(), 2);
    // A different client port shows that the second answer came over a new connection.
    EXPECT_NE(recorded[0].clientPort, recorded[1].clientPort);
}

// The receiver of an asynchronous download goes away: the exchange is aborted, the callback
// never runs and the connection is dropped.
TEST_P(DownloadPaths, GoneReceiverAbortsTheDownload)
{
    hxtest::ScriptedAnswer slow;
    slow.path = "/slow";
    slow.body = resource;
    // The server holds the answer back until releaseHeld(), so the download cannot finish before
    // the receiver is destroyed.
    slow.held = true;
    scripted.addAnswer(slow);
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    bool called = false;
    auto receiver = std::make_unique<QObject>();
    NetworkManager::get(QNetworkRequest(scriptedUrl("/slow")), receiver.get(),
                        std::function<void(const NetworkReply&)>([&](const NetworkReply&) { called = true; }), sink);
    // Waits until the request has reached the server. Otherwise the receiver could go away before
    // there was an exchange to abort.
    ASSERT_TRUE(scripted.waitForRequests(1));
    receiver.reset();
    scripted.releaseHeld();
    // Sleeping does not run this thread's event loop. The time lets the released answer arrive,
    // and processEvents then delivers whatever was queued, so a callback that was still pending
    // would show up before the check.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(sink->data().size() < resource.size());
}

// Has no path parameter: its tests set the switch themselves, because they compare the paths or
// examine the choice between them.
class DownloadPathChoice : public ::testing::Test, protected DownloadPathsBase {
protected:
    void SetUp() override { setUpPeers(); }
};

// For a table of answers the two paths give the same record, field by field.
TEST_F(DownloadPathChoice, BothPathsGiveTheSameRecord)
{
    // A port that was free a moment ago and has no listener, so connecting to it is refused.
    const int closedPort = hxtest::freePort();
    struct Row {
        const char* name;
        QUrl url;
        QByteArray range;
        qsizetype prefix;
        // 0 leaves the request's transfer time-out as it is.
        int timeoutMs;
    };
    const QList<Row> rows = {
        {"whole", url("/files/blob.bin"), {}, 0, 0},
        {"resumed", url("/files/blob.bin"), "bytes=1000-", 1000, 0},
        {"range ignored", url("/norange/blob.bin"), "bytes=1000-", 1000, 0},
        {"closed range answered whole", url("/norange/blob.bin"), "bytes=0-99", 0, 0},
        {"not found", url("/missing"), {}, 0, 0},
        {"busy", url("/busy"), {}, 0, 0},
        {"relative redirect", url("/redirect/relative"), {}, 0, 0},
        {"redirect to plain http", url("/redirect/plain"), {}, 0, 0},
        {"endless redirects", url("/redirect/loop"), {}, 0, 0},
        {"refused", QUrl(QString("https://127.0.0.1:%1/x").arg(closedPort)), {}, 0, 0},
        {"silent", hangUrl(), {}, 0, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NetworkReply records[2];
        QByteArray sinks[2];
        // Index 0 is the Qt path and index 1 the own path. Each has its own file, refilled with
        // the row's prefix, so neither run sees what the other wrote.
        for (int path = 0; path < 2; ++path) {
            DownloadReply::setEnabled(path == 1);
            auto sink = fileSink(QString("same-%1.bin").arg(path), row.prefix);
            QNetworkRequest request(row.url);
            if (!row.range.isEmpty())
                request.setRawHeader("Range", row.range);
            if (row.timeoutMs)
                request.setTransferTimeout(row.timeoutMs);
            records[path] = NetworkManager::blockingGet(request, sink);
            sink->close();
            sinks[path] = contents(sink->fileName());
        }
        // Qt's record is the reference. A row states no expected values, so this test shows
        // agreement, while the tests above show what the values should be.
        const NetworkReply& qt = records[0];
        const NetworkReply& ours = records[1];
        EXPECT_EQ(ours.status, qt.status);
        EXPECT_EQ(ours.error, qt.error);
        EXPECT_EQ(ours.errorString, qt.errorString);
        EXPECT_EQ(ours.errorDetail, qt.errorDetail);
        EXPECT_EQ(ours.contentLength, qt.contentLength);
        EXPECT_EQ(ours.lastModified, qt.lastModified);
        EXPECT_EQ(ours.location, qt.location);
        EXPECT_EQ(ours.body, qt.body);
        EXPECT_EQ(ours.url, qt.url);
        EXPECT_EQ(ours.peerCertificate, qt.peerCertificate);
        EXPECT_EQ(ours.retries, qt.retries);
        EXPECT_EQ(ours.replyHeader("Content-Type"), qt.replyHeader("Content-Type"));
        EXPECT_EQ(ours.replyHeader("Content-Range"), qt.replyHeader("Content-Range"));
        // Also compared for rows that fail, so an aborted or refused download must leave the same
        // bytes behind on both paths.
        EXPECT_EQ(sinks[1], sinks[0]);
    }
}

// What the own path cannot take goes through Qt, and what it takes it checks first.
TEST_F(DownloadPathChoice, WhatTheOwnPathLeavesToQtAndWhatItRefuses)
{
    DownloadReply::setEnabled(true);
    auto sink = std::make_shared<QBuffer>();
    sink->open(QIODevice::ReadWrite);
    // Returns whether a DownloadReply was made, together with the record. The sink is shared and
    // not cleared between calls, since its content does not matter here.
    const auto path = [&](const QNetworkRequest& request, std::shared_ptr<QIODevice> into) {
        const quint64 before = DownloadReply::madeCount();
        const NetworkReply reply = NetworkManager::blockingGet(request, std::move(into));
        return std::make_pair(DownloadReply::madeCount() > before, reply);
    };
    EXPECT_TRUE(path(QNetworkRequest(url("/files/blob.bin")), sink).first);
    EXPECT_FALSE(path(QNetworkRequest(url("/echo")), nullptr).first) << "a GET without a sink";
    QNetworkRequest stapling(url("/files/blob.bin"));
    QSslConfiguration tls = stapling.sslConfiguration();
    tls.setOcspStaplingEnabled(true);
    stapling.setSslConfiguration(tls);
    EXPECT_FALSE(path(stapling, sink).first) << "OCSP stapling is Qt's";

    // A proxy in the way (Qt never sends loopback connections through one, so the peers here
    // cannot show it on a download).
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "proxy.invalid", 3128));
    // DefaultProxy stands for the application proxy set above. It applies to an outside host but
    // not to loopback, and an explicit NoProxy overrides it. A proxy named explicitly counts even
    // for a loopback target.
    EXPECT_FALSE(HX::connectsWithoutProxy(QNetworkProxy(QNetworkProxy::DefaultProxy), "updates.example", 443, "https"));
    EXPECT_TRUE(HX::connectsWithoutProxy(QNetworkProxy(QNetworkProxy::DefaultProxy), "127.0.0.1", 443, "https"));
    EXPECT_TRUE(HX::connectsWithoutProxy(QNetworkProxy(QNetworkProxy::NoProxy), "updates.example", 443, "https"));
    EXPECT_FALSE(HX::connectsWithoutProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", 1080), "127.0.0.1",
                                          443, QString()));
    // The application proxy is process-wide, so it has to be taken out again before the requests
    // and tests that follow. The first question asked above now gets the opposite answer.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    EXPECT_TRUE(HX::connectsWithoutProxy(QNetworkProxy(QNetworkProxy::DefaultProxy), "updates.example", 443, "https"));

    // A header that would write further header lines is refused before anything is sent.
    QNetworkRequest injected(scriptedUrl("/anything"));
    // Sent as it stands, the line break would end X-Note after "a" and start a second header,
    // X-Injected.
    injected.setRawHeader("X-Note", "a\r\nX-Injected: 1");
    const auto [taken, refused] = path(injected, sink);
    // The own path does take this request and refuses it itself, so a reply object is counted
    // although the server sees no request.
    EXPECT_TRUE(taken);
    EXPECT_EQ(refused.error, QNetworkReply::ProtocolInvalidOperationError);
    EXPECT_TRUE(scripted.requests().isEmpty());
}

} // namespace
