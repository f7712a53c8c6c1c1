// The HTTP transport against nginx with TLS on loopback.
#include "core/foundation/ProcessFlags.h"
#include "core/http/NetworkManager.h"
#include "core/http/NetworkReplyWrapper.h"
#include "core/http/WaitForResult.h"
#include "tests/support/CertFactory.h"
#include "tests/support/Peer.h"
#include "tests/support/LogFile.h"
#include "tests/support/ShutdownAfter.h"
#include "tests/support/TestRoot.h"

#include "support/Ports.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslKey>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Runs the HTTP transport against a live nginx peer and judges it from both ends: by the
// NetworkReply record the caller gets back, and by what nginx wrote to its access log. SetUp
// issues a server certificate from a test CA, publishes a random resource, starts the peer and
// makes the CA the process default for TLS, so requests built afterwards accept the peer. The
// tests then send blocking requests through NetworkManager or the REST clients and compare reply,
// sink contents and log lines. Log checks go by line index and exact count, which relies on the
// fresh peer that gtest's per-test fixture brings.
class HttpPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static setting, so it holds for the whole process and not just this fixture. It keeps
        // the retry test short: three retries cost at least 3 * 20 = 60 ms.
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(20);
        factory = std::make_unique<hxtest::CertFactory>(hxtest::tempPath("pki"));
        ca = factory->createCa("Test CA");
        hxtest::CertRequest server;
        server.commonName = "127.0.0.1";
        server.dnsNames = {"localhost"};
        server.ipAddresses = {"127.0.0.1"};
        serverCert = factory->issue(server);
        ASSERT_FALSE(serverCert.isNull()) << factory->error().toStdString();
        QDir().mkpath(hxtest::tempPath("www/files"));
        // 300 * 1024 = 307200 random bytes. Because the content does not repeat in a pattern, a
        // resumed download that lands at a wrong offset shows up as a difference.
        resource.resize(300 * 1024);
        for (auto& byte : resource)
            byte = char(QRandomGenerator::global()->bounded(256));
        writeFile(hxtest::tempPath("www/files/blob.bin"), resource);
        peer = std::make_unique<hxtest::Peer>("nginx", QStringList{serverCert.certificatePath, serverCert.keyPath,
                                                                   hxtest::tempPath("www")});
        ASSERT_TRUE(peer->started()) << peer->error().toStdString();
        // This replaces the default CA list with the test CA alone. Requests without a
        // configuration of their own pick up the default, so it has to be in place before a test
        // sends anything.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({ca.certificate()});
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    // The ASSERT only leaves this helper, not the calling test: when the file cannot be opened the
    // failure is recorded and the caller carries on.
    static void writeFile(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QUrl url(const QString& path, const QString& host = "127.0.0.1") const
    {
        // The port is asked of the running peer, so this may only be called once SetUp has created
        // it. The path must bring its own leading slash.
        return QUrl(QString("https://%1:%2%3").arg(host).arg(peer->port()).arg(path));
    }

    // nginx writes a request's line only after the answer has gone out, so a
    // client that already holds the answer may look before the line is there:
    // wait (bounded) for the lines the test expects.
    QStringList accessLog(int expected = 0) const
    {
        // Lines come back in the order nginx logged them. When the bound runs out the result may
        // hold fewer lines than expected, so callers assert the size before they index into it.
        QStringList lines;
        for (int attempt = 0; attempt < 100; ++attempt) {
            // The file is opened and read from the start on every attempt, so lines appended since
            // the last look are seen. A log that cannot be opened yet counts as no lines.
            QFile file(peer->stateDir() + "/access.log");
            if (file.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            // With the default of 0 this holds on the first pass, so the call reads the log once
            // and does not wait.
            if (lines.size() >= expected)
                break;
            // 100 attempts of 30 ms bound the wait at roughly three seconds.
            QThread::msleep(30);
        }
        return lines;
    }

    // A file sink that already holds `prefix` bytes of the resource, positioned at its end.
    std::shared_ptr<QFile> partialSink(const QString& name, qsizetype prefix)
    {
        const QString path = hxtest::tempPath(name);
        writeFile(path, resource.left(prefix));
        auto file = std::make_shared<QFile>(path);
        EXPECT_TRUE(file->open(QIODevice::ReadWrite));
        // ReadWrite opens at position 0. Without the seek the download would start over the prefix
        // instead of behind it.
        file->seek(file->size());
        return file;
    }

    // A file that cannot be opened yields an empty array, which a comparison with the resource
    // then reports as a mismatch.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    std::unique_ptr<hxtest::CertFactory> factory;
    hxtest::IssuedCertificate ca;
    hxtest::IssuedCertificate serverCert;
    // Declared after the certificate members, so it is destroyed before them and the server goes
    // down while they still exist.
    std::unique_ptr<hxtest::Peer> peer;
    QByteArray resource;
};

// The sink holds bytes 0 to 999 and the request asks for 1000 onwards, so the 206 body has to be
// appended exactly at the sink's position. curl doing the same resume serves as an independent
// reference.
TEST_F(HttpPeer, ResumedDownloadContinuesA206AndMatchesCurl)
{
    auto sink = partialSink("ours.bin", 1000);
    QNetworkRequest request(url("/files/blob.bin"));
    request.setRawHeader("Range", "bytes=1000-");
    const NetworkReply reply = NetworkManager::blockingGet(request, sink);
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.status, 206);
    // Closing flushes QFile's buffer. The comparisons below read the file by its path and could
    // otherwise miss the tail.
    sink->close();

    const QString curlCopy = hxtest::tempPath("curl.bin");
    // "-C -" makes curl take the resume offset from the size of its output file, so that file
    // needs the same 1000-byte prefix.
    writeFile(curlCopy, resource.left(1000));
    QByteArray err;
    ASSERT_EQ(hxtest::runProgram("curl", {"-sS", "--cacert", ca.certificatePath, "-C", "-", "-o", curlCopy,
                                          url("/files/blob.bin").toString()}, nullptr, &err), 0)
        << err.toStdString();
    EXPECT_EQ(hxtest::runProgram("cmp", {sink->fileName(), curlCopy}), 0);
    EXPECT_EQ(contents(sink->fileName()), resource);
}

// A 200 carries the resource from byte 0 although the sink already stands at 1000. The final
// content equals the resource only if writing went back to the start; plain appending would leave
// 1000 + 307200 bytes.
TEST_F(HttpPeer, ServerIgnoringTheRangeRestartsAtTheResourceStart)
{
    auto sink = partialSink("ours.bin", 1000);
    QNetworkRequest request(url("/norange/blob.bin"));
    request.setRawHeader("Range", "bytes=1000-");
    const NetworkReply reply = NetworkManager::blockingGet(request, sink);
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.status, 200);
    sink->close();
    EXPECT_EQ(contents(sink->fileName()), resource);
}

// When the answer cannot be lined up with the sink, the download is cancelled and says why,
// instead of leaving a file with wrong content. In the second case the range starts at 1000 while
// the sink stands at 500.
TEST_F(HttpPeer, MisalignedAnswersAbortTheDownload)
{
    struct Case {
        const char* path;
        QByteArray range;
        qsizetype prefix;
    } cases[] = {
        {"/norange/blob.bin", "bytes=0-99", 0},     // closed range answered with the whole resource
        {"/norange/blob.bin", "bytes=1000-", 500},  // the sink only holds part of the resource
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range.toStdString() + " " + c.path);
        // Both cases use the same file name; writing the prefix truncates what the previous case
        // left behind.
        auto sink = partialSink("part.bin", c.prefix);
        QNetworkRequest request(url(c.path));
        request.setRawHeader("Range", c.range);
        const NetworkReply reply = NetworkManager::blockingGet(request, sink);
        EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);
        EXPECT_FALSE(reply.errorString.isEmpty());
    }
}

// Linux's /dev/full opens normally but fails writes with "no space left", so the exchange itself
// is fine and only the sink fails. Zero retries shows that such a local failure is not treated
// like a lost connection.
TEST_F(HttpPeer, AFailedWriteToTheSinkIsAFailure)
{
    auto sink = std::make_shared<QFile>("/dev/full");
    ASSERT_TRUE(sink->open(QIODevice::WriteOnly));
    const NetworkReply reply = NetworkManager::blockingGet(QNetworkRequest(url("/files/blob.bin")), sink);
    EXPECT_EQ(reply.errorString, "Download aborted");
    EXPECT_TRUE(reply.errorDetail.startsWith("the download sink could not be written")) << reply.errorDetail.toStdString();
    EXPECT_EQ(reply.retries, 0);
}

// A refused connection is tried again three times, while an HTTP answer, even a 503, is final on
// the first attempt.
TEST_F(HttpPeer, RetryTable)
{
    const int closedPort = hxtest::freePort();
    const NetworkReply refused = NetworkManager::blockingGet(
        QNetworkRequest(QUrl(QString("https://127.0.0.1:%1/x").arg(closedPort))));
    EXPECT_EQ(refused.retries, 3);
    // No HTTP answer arrived, and -1 marks that; the cause is in the error code instead.
    EXPECT_EQ(refused.status, -1);
    EXPECT_EQ(refused.error, QNetworkReply::ConnectionRefusedError);
    // The elapsed time covers the pauses between attempts: three retries at the 20 ms set in SetUp
    // make at least 60 ms.
    EXPECT_GE(refused.elapsedMs, 3 * 20);

    const NetworkReply busy = NetworkManager::blockingGet(QNetworkRequest(url("/busy")));
    EXPECT_EQ(busy.retries, 0);
    EXPECT_EQ(busy.status, 503);
    // The body of the error answer becomes the detail, and errorMessage() joins it to the error
    // string with a colon, as checked for the 404 below.
    EXPECT_EQ(busy.errorDetail, "try later");

    const NetworkReply missing = NetworkManager::blockingGet(QNetworkRequest(url("/missing")));
    EXPECT_EQ(missing.retries, 0);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.errorDetail, "no such thing");
    EXPECT_EQ(missing.errorMessage(), missing.errorString + ": no such thing");
}

// The log shows what reached the redirect target: still a POST, with the Authorization header and
// the 7 bytes of {"a":1}.
TEST_F(HttpPeer, RelativeRedirectKeepsVerbHeadersAndBody)
{
    QNetworkRequest request(url("/redirect/relative"));
    request.setRawHeader("Authorization", "c2VjcmV0");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const NetworkReply reply = NetworkManager::blockingPost(request, "{\"a\":1}");
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.url, url("/echo"));
    // The record keeps both ends: url is where the answer came from, request is what the caller
    // asked for. Following a redirect does not count as a retry.
    EXPECT_EQ(reply.request.url(), url("/redirect/relative"));
    EXPECT_EQ(reply.retries, 0);
    EXPECT_EQ(reply.json.toMap().value("ok"), QVariant(true));
    // Two lines are expected, the redirect answer at index 0 and the request to its target at
    // index 1.
    const QStringList log = accessLog(2);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith("POST /echo ")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("auth=\"c2VjcmV0\"")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("len=\"7\"")) << log[1].toStdString();
}

TEST_F(HttpPeer, CrossOriginRedirectDropsCredentials)
{
    hxtest::IssuedCertificate client = factory->issue("client-a", {}, hxtest::CertUsage::Client);
    QNetworkRequest request(url("/redirect/cross"));
    request.setRawHeader("Authorization", "c2VjcmV0");
    request.setRawHeader("HXAdminId", "7");
    // Starting from the request's own configuration keeps the test CA; a blank one would lose it
    // and the server would no longer be accepted.
    QSslConfiguration tls = request.sslConfiguration();
    tls.setLocalCertificate(client.certificate());
    tls.setPrivateKey(client.key());
    request.setSslConfiguration(tls);
    const NetworkReply reply = NetworkManager::blockingGet(request);
    ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.url, url("/echo", "localhost"));
    const QStringList log = accessLog(2);
    ASSERT_EQ(log.size(), 2);
    // The first hop must show the credentials. Otherwise their absence on the second would prove
    // nothing.
    EXPECT_TRUE(log[0].contains("auth=\"c2VjcmV0\"")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("client=\"" + QString(client.serialHex) + "\"")) << log[0].toStdString();
    // nginx logs a missing value as a dash and an empty one as nothing, and either form means that
    // no credential was sent.
    EXPECT_TRUE(log[1].contains("auth=\"-\"") || log[1].contains("auth=\"\"")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("admin=\"-\"") || log[1].contains("admin=\"\"")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("client=\"-\"") || log[1].contains("client=\"\"")) << log[1].toStdString();
}

// Neither redirect may end as a success: the step down from https fails as insecure, the loop once
// the redirect limit is hit.
TEST_F(HttpPeer, RedirectsToPlainHttpAndEndlessRedirectsAreRefused)
{
    const NetworkReply plain = NetworkManager::blockingGet(QNetworkRequest(url("/redirect/plain")));
    EXPECT_EQ(plain.error, QNetworkReply::InsecureRedirectError);
    EXPECT_FALSE(plain.errorString.isEmpty());
    // Only the redirect answer itself is logged. This has to be checked before the loop below adds
    // lines of its own to the same log.
    EXPECT_EQ(accessLog(1).size(), 1);

    const NetworkReply loop = NetworkManager::blockingGet(QNetworkRequest(url("/redirect/loop")));
    EXPECT_EQ(loop.error, QNetworkReply::TooManyRedirectsError);
    EXPECT_FALSE(loop.errorString.isEmpty());
}

// The language and referer set by the caller are overwritten: the log shows "en,*" and the
// request's own URL. The caller sets no transfer time-out, and the record shows that the default
// was filled in.
TEST_F(HttpPeer, EveryVerbCarriesTheStampedHeaders)
{
    const QByteArray verbs[] = {"GET", "POST", "PUT", "PATCH", "DELETE"};
    // The requests block, so they reach the log in array order, and verbs[i] can be matched with
    // log[i] further down.
    for (const QByteArray& verb : verbs) {
        QNetworkRequest request(url("/echo"));
        request.setRawHeader("accept-language", "de");
        request.setRawHeader("referer", "https://elsewhere/");
        NetworkReply reply;
        if (verb == "GET") reply = NetworkManager::blockingGet(request);
        if (verb == "POST") reply = NetworkManager::blockingPost(request, "x");
        if (verb == "PUT") reply = NetworkManager::blockingPut(request, "x");
        if (verb == "PATCH") reply = NetworkManager::blockingPatch(request, "x");
        if (verb == "DELETE") reply = NetworkManager::blockingDelete(request);
        EXPECT_TRUE(reply.errorString.isEmpty()) << verb.toStdString() << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.request.transferTimeout(), NetworkManager::kDefaultTransferTimeoutMs);
    }
    const QStringList log = accessLog(5);
    ASSERT_EQ(log.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(log[i].toStdString());
        EXPECT_TRUE(log[i].startsWith(QString(verbs[i]) + " /echo "));
        EXPECT_TRUE(log[i].contains("ui=\"Corvane\""));
        EXPECT_TRUE(log[i].contains("lang=\"en,*\""));
        EXPECT_TRUE(log[i].contains("referer=\"" + url("/echo").toString() + "\""));
        // An empty system name (Qt gives none on Linux) leaves the header out.
        const QString os = QOperatingSystemVersion::current().name();
        EXPECT_TRUE(log[i].contains("os=\"" + (os.isEmpty() ? QString("-") : os) + "\""));
        EXPECT_TRUE(log[i].contains("platform=\"" + QSysInfo::currentCpuArchitecture() + "\""));
    }
}

// A TLS connection is bound to the identity it was opened with. Reusing one for the other
// certificate would send a request under the wrong client.
TEST_F(HttpPeer, TwoClientCertificatesUseTwoConnections)
{
    hxtest::IssuedCertificate a = factory->issue("client-a", {}, hxtest::CertUsage::Client);
    hxtest::IssuedCertificate b = factory->issue("client-b", {}, hxtest::CertUsage::Client);
    const auto send = [&](const hxtest::IssuedCertificate& identity) {
        QNetworkRequest request(url("/echo"));
        QSslConfiguration tls = request.sslConfiguration();
        tls.setLocalCertificate(identity.certificate());
        tls.setPrivateKey(identity.key());
        request.setSslConfiguration(tls);
        EXPECT_TRUE(NetworkManager::blockingGet(request).errorString.isEmpty());
    };
    // Alternating the two identities shows more than a, a, b, b would: a's connection has to
    // survive b's request in order to be used again for the third one.
    send(a);
    send(b);
    send(a);
    send(b);
    const QStringList log = accessLog(4);
    ASSERT_EQ(log.size(), 4);
    // Takes the text after "conn=" up to the next space, so a line containing "conn=12 " gives
    // "12".
    const auto connection = [](const QString& line) { return line.section("conn=", 1).section(' ', 0, 0); };
    EXPECT_EQ(connection(log[0]), connection(log[2]));
    EXPECT_EQ(connection(log[1]), connection(log[3]));
    EXPECT_NE(connection(log[0]), connection(log[1]));
    EXPECT_TRUE(log[0].contains("client=\"" + QString(a.serialHex) + "\"")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains("client=\"" + QString(b.serialHex) + "\"")) << log[1].toStdString();
}

// The peer's hanging port gives no answer, so only the 200 ms inactivity bound can end the
// request. The negative status shows that no HTTP answer came.
TEST_F(HttpPeer, TransferTimeOutEndsASilentExchange)
{
    QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1/never").arg(peer->value("HANG_PORT"))));
    request.setTransferTimeout(200);
    const NetworkReply reply = NetworkManager::blockingGet(request);
    EXPECT_FALSE(reply.errorString.isEmpty());
    EXPECT_LT(reply.status, 0);
}

// A relay that trickles its answer never reaches Qt's inactivity bound: a request with a
// progress floor is given up once its body has stayed below it for two transfer time-outs,
// as a time-out the caller counts against the relay; one at full speed is not.
TEST_F(HttpPeer, ATransferThatCrawlsBelowItsFloorIsGivenUp)
{
    const struct {
        const char* name;
        const char* fault;
        bool crawls;
    } rows[] = {{"crawling at 6 KiB/s after 64 KiB", "slow", true}, {"at full speed", nullptr, false}};
    // Both rows go through the same proxy, so the rate is the difference between them and not the
    // extra hop.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList args{"--upstream", QString("127.0.0.1:%1").arg(peer->port())};
        if (row.fault)
            args << "--fault" << row.fault << "--at-byte" << QString::number(64 * 1024) << "--rate" << "6144";
        else
            args << "--fault" << "slow" << "--at-byte" << QString::number(1 << 30);
        hxtest::Peer proxy(QStringLiteral("fault-proxy"), args);
        ASSERT_TRUE(proxy.started()) << proxy.error().toStdString();
        QNetworkRequest request(QUrl(QString("https://127.0.0.1:%1/files/blob.bin").arg(proxy.port())));
        // Longer than the trickle's gaps (a TLS record at a time): the inactivity bound alone
        // would never end it.
        request.setTransferTimeout(5000);
        // The floor is in bytes per second: 8192 here against the 6144 of the trickle. A full 16
        // KiB TLS record takes about 2.7 s at that rate, well inside the 5 s inactivity bound, so
        // only the floor can end the transfer.
        request.setAttribute(NetworkPrivate::NetworkReplyWrapper::kProgressFloorAttribute, 8 * 1024);
        auto sink = std::make_shared<QFile>(hxtest::tempPath(QString("floor-%1.bin").arg(row.crawls)));
        ASSERT_TRUE(sink->open(QIODevice::ReadWrite | QIODevice::Truncate));
        QElapsedTimer took;
        took.start();
        const NetworkReply reply = NetworkManager::blockingGet(request, sink);
        if (row.crawls) {
            EXPECT_LT(reply.status, 0) << reply.errorString.toStdString();
            // Giving up is reported as a time-out, unlike the cancellations elsewhere in these
            // tests, and the negative status hides that part of a body had arrived.
            EXPECT_EQ(reply.error, QNetworkReply::TimeoutError);
            EXPECT_TRUE(reply.errorString.contains("below 8 KiB/s")) << reply.errorString.toStdString();
            // The whole trickle would take forty seconds; the floor's window is ten.
            EXPECT_LT(took.elapsed(), 30000);
        } else {
            EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
            EXPECT_EQ(contents(sink->fileName()), resource);
        }
    }
}

// The calling thread is blocked inside the request, so the flag has to be raised from a second
// thread. No transfer time-out is set, which leaves the long default as the only other way for the
// request to end.
TEST_F(HttpPeer, BlockingRequestEndsSoonAfterTheShutdownFlag)
{
    // Created before the request so that it captures the message logged when the request is cut
    // short.
    hxtest::LogFile log;
    QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1/never").arg(peer->value("HANG_PORT"))));
    std::chrono::steady_clock::time_point flagged;
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Taken just before the flag is raised, so the measured span covers the whole reaction to
        // it.
        flagged = std::chrono::steady_clock::now();
        setShutdownRequested();
    });
    const NetworkReply reply = NetworkManager::blockingGet(request);
    // Taken before the join, so that waiting for the thread is not counted. The join in turn has
    // to come before flagged is read, because the other thread writes it.
    const auto after = std::chrono::steady_clock::now();
    setter.join();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(after - flagged).count(),
              hxtest::kSoonAfterShutdownMs)
        << "the 900 s transfer time-out, not the flag, ended the request";
    // Never mistaken for an empty success.
    EXPECT_FALSE(reply.errorString.isEmpty());
    EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);
    // Cut short by the process's own stop: no failure anyone must act on.
    const QStringList cut = log.containing(QStringLiteral("was cut short: the daemon is stopping"));
    ASSERT_EQ(cut.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(cut.first().startsWith(QStringLiteral("INFO "))) << cut.first().toStdString();
    EXPECT_TRUE(log.containing(QStringLiteral("Failed to wait for result")).isEmpty());
}

// Drives an exchange directly through waitForResult instead of a blocking call, since the wait's
// own time-out is under test here and not the request's.
TEST_F(HttpPeer, WaitPastItsTimeOutThrowsTimeoutError)
{
    QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1/never").arg(peer->value("HANG_PORT"))));
    auto* exchange = new NetworkPrivate::NetworkReplyWrapper(SharedHttpData(), {});
    NetworkManager* manager = NetworkManager::instance();
    // Handed over as a callable and not run here, so the request goes out as part of the wait.
    const auto start = [&] { manager->operateImpl(request, "GET", exchange, false); };
    const auto abort = [exchange] {
        // invokeMethod runs the call in the thread the exchange lives in, queued if that is not
        // the calling one. A QObject must not be torn down from a foreign thread.
        QMetaObject::invokeMethod(exchange, &NetworkPrivate::NetworkReplyWrapper::clearNetworkReplyAndFinish);
    };
    EXPECT_THROW(HX::waitForResult<NetworkReply>(exchange, start, &NetworkPrivate::NetworkReplyWrapper::finished,
                                                 HX::WaitTimeout{1, abort}),
                 TimeoutError);
}

TEST_F(HttpPeer, AfterCleanNothingIsSentAndTheRecordSaysSo)
{
    // Cleaning is for good: clean a manager of this test's own, not the process-wide one.
    auto manager = std::make_unique<NetworkManager>();
    // The static blocking calls go through the manager set here, so the request below meets the
    // cleaned one.
    NetworkManager::setQAInstance(manager.get());
    manager->clean();
    const NetworkReply reply = NetworkManager::blockingGet(QNetworkRequest(url("/echo")));
    // Has to be undone before the local manager is destroyed at the end of the test, or later
    // static calls would use a dangling pointer. The checks come afterwards, so a failing one
    // cannot skip this.
    NetworkManager::setQAInstance(nullptr);
    EXPECT_FALSE(reply.errorString.isEmpty());
    EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);
    EXPECT_TRUE(accessLog().isEmpty());
}

} // namespace

#include "core/http/DjangoRestClient.h"

#include <QSignalSpy>

namespace {

// Checks at the server what the REST client adds by itself: the shared secret in base64 as
// Authorization, the JSON content type, and the administrator's id and name when one is passed.
TEST_F(HttpPeer, RestRequestsCarryTheirSecretTypeAndAdministrator)
{
    RestClient client("127.0.0.1", peer->port(), "", PeerVerificationAuto);
    client.setSharedSecret("s3cret");
    EXPECT_TRUE(client.blockingPatch("echo", QVariant(true)).errorString.isEmpty());
    EXPECT_TRUE(client.blockingDelete("echo", AdminInfo{"42", "Ann"}).errorString.isEmpty());
    const QStringList log = accessLog(2);
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("PATCH /echo ")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("auth=\"" + QByteArray("s3cret").toBase64() + "\"")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("ctype=\"application/json\"")) << log[0].toStdString();
    // The variant is serialised as the JSON literal true, which is four bytes long.
    EXPECT_TRUE(log[0].contains("len=\"4\"")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains("admin=\"42\" adminname=\"Ann\"")) << log[1].toStdString();
}

// The client starts without a usable address and is configured only once the spy is attached, so
// both status changes are recorded: first offline, then online.
TEST_F(HttpPeer, OnlineCheckGoesOnlineOnTheFirstAnswer)
{
    DjangoRestClient client("", 0, "api", PeerVerificationAuto);
    QSignalSpy status(&client, &DjangoRestClient::statusChanged);
    client.configure("127.0.0.1", peer->port(), "", true);
    // The first signal is emitted inside configure() itself, as no event loop has run yet at this
    // point.
    ASSERT_EQ(status.size(), 1); // the configuration change: offline
    // wait() runs the event loop until a further signal arrives, for at most ten seconds; the one
    // already recorded does not satisfy it.
    ASSERT_TRUE(status.wait(10000));
    EXPECT_TRUE(status.last()[0].toBool());
    EXPECT_TRUE(client.isOnline());
    EXPECT_FALSE(client.serverCertificate().isNull());
}

} // namespace
