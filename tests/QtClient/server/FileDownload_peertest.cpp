// Single-file downloads ("dlFI") against the fake management server and the project's relay
// program over real TLS on loopback: copies byte-identical to the source, the header as the
// peer decodes it, the answers that skip, refuse, break off or fail the CRC, a full disk, and
// the shutdown flag ending a download. Retry sleeps are recorded, not slept.
#include "tests/QtClient/server/DownloadPeerFixture.h"

#include "core/foundation/SafeFile.h"
#include "core/platform/ResourceFork.h"

#include "support/SmallVolume.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/stat.h>

#include <iostream>
#include <thread>

namespace {

using namespace downloadtest;

TEST_F(FileDownloadPeer, CopiesAreIdenticalToTheSourceAndTheHeaderCarriesTheRequest)
{
    // More than two socket chunks, so that the CRC is summed beside the transfer.
    const QByteArray data = bytesOf(3 * 524288 + 1234, 1);
    const QByteArray container = bytesOf(70000, 2);
    const QByteArray manifest = bytesOf(512, 3);
    const quint64 userId = 0x0000000500000007ULL;
    const auto server = startPeer(
        QStringLiteral("server"),
        {{"files", QJsonObject{{"D:41", serve("d41", data)},
                               {"F:77:3", serve("f77", container)},
                               {QStringLiteral("M:%1").arg(userId), serve("manifest", manifest)}}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});

    struct Row {
        FileDownloadRequest request;
        QByteArray expected;
        quint32 param2;
    };
    FileDownloadRequest manifestRequest = request(userId, 0, 'M', m_out + "/manifest");
    manifestRequest.parameter = 99;
    const Row rows[] = {
        {request(41, 6, 'D', m_out + "/d41", 0x1234), data, 0x1234},
        {request(77, 3, 'F', m_out + "/f77", 0x5555), container, 3},
        {manifestRequest, manifest, 0},
    };
    // The daemon's own creation mask is narrow, but a copy must not depend on it; nor on the
    // mode of a temporary copy an earlier run left behind.
    const mode_t mask = ::umask(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(HX::client::toArg(row.request).toStdString());
        QFile stale(FileDownload::temporaryPath(row.request.targetFilePath));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
        ASSERT_TRUE(stale.setPermissions(QFile::Permissions(0x6666)));
        EXPECT_EQ(m_connection->downloadFile(row.request), 0);
        EXPECT_TRUE(readAll(row.request.targetFilePath) == row.expected);
        EXPECT_FALSE(QFileInfo::exists(FileDownload::temporaryPath(row.request.targetFilePath)));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(row.request.targetFilePath).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
    }
    ::umask(mask);
    const QList<QJsonObject> seen = requests(*server);
    ASSERT_EQ(seen.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& entry = seen[i];
        const Row& row = rows[i];
        EXPECT_EQ(entry["code"].toString(), "dlFI");
        EXPECT_EQ(entry["magic"].toString(), "Kemu");
        EXPECT_EQ(entry["sub_type"].toInt(), row.request.extension);
        const QJsonArray params = entry["params"].toArray();
        EXPECT_EQ(quint32(params[0].toDouble()), row.request.fileNumberLow);
        EXPECT_EQ(quint32(params[1].toDouble()), row.param2);
        EXPECT_EQ(quint32(params[2].toDouble()), row.request.parameter);
        EXPECT_EQ(quint32(params[3].toDouble()), row.request.fileNumberHigh);
    }
    // The copies as an outside tool sees them.
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {m_files + "/d41", m_out + "/d41"}), 0);
}

TEST_F(FileDownloadPeer, AHeldCopyIsKeptOrRefusedByItsSize)
{
    const QByteArray data = bytesOf(5000, 4);
    const quint32 crc = crcOf(data);
    const auto server = startPeer(QStringLiteral("server"), {{"files", QJsonObject{{"D:5", serve("d5", data)}}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});

    // Same CRC, same size: nothing transferred, the held bytes stay as they are.
    const QString held = m_out + "/held";
    QByteArray same = data;
    same[0] = char(same[0] ^ 1); // the check is by CRC and size alone
    ASSERT_TRUE(HX::SafeFile::write(held, same));
    EXPECT_EQ(m_connection->downloadFile(request(5, 1, 'D', held, crc)), 0);
    EXPECT_TRUE(readAll(held) == same);

    // Same CRC, another size: -1, and the target stays.
    const QByteArray shorter = data.left(10);
    ASSERT_TRUE(HX::SafeFile::write(held, shorter));
    EXPECT_EQ(m_connection->downloadFile(request(5, 1, 'D', held, crc)), FileDownload::minus1);
    EXPECT_TRUE(readAll(held) == shorter);

    // crc 0 always transfers, even over a complete copy.
    ASSERT_TRUE(HX::SafeFile::write(held, same));
    EXPECT_EQ(m_connection->downloadFile(request(5, 1, 'D', held, 0)), 0);
    EXPECT_TRUE(readAll(held) == data);
}

TEST_F(FileDownloadPeer, AnswersGiveTheirResults)
{
    const QString empty = serve("empty", QByteArray());
    const QString some = serve("some", bytesOf(3000, 5));
    const auto server = startPeer(
        QStringLiteral("server"),
        {{"files", QJsonObject{{"D:1", empty}, {"D:2", some}, {"D:3", some}}},
         {"crcs", QJsonObject{{"D:1", 0}, {"D:3", 0}}},
         {"file_results", QJsonObject{{"D:4", -6}, {"D:6", -3}}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    struct Row {
        quint64 number;
        qint32 result;
        qint64 sizeAfter; // -1: no target file
    };
    const Row rows[] = {
        {1, 0, 0},                             // 0 bytes announced: an empty file
        {2, 0, 3000},                          // with CRC
        {3, 0, 3000},                          // a reply CRC of 0 accepts the data
        {4, FileDownload::cannotLoadData, -1}, // upstream disk full
        {5, FileDownload::cannotLoadData, -1}, // not on the upstream
        {6, FileDownload::minus9, -1},         // another error
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const QString target = m_out + QStringLiteral("/t%1").arg(row.number);
        EXPECT_EQ(m_connection->downloadFile(request(row.number, 1, 'D', target)), row.result);
        const QFileInfo info(target);
        EXPECT_EQ(info.exists() ? info.size() : -1, row.sizeAfter);
    }
    EXPECT_TRUE(m_sleeps.empty()) << "final results are not retried";
}

TEST_F(FileDownloadPeer, ACrcMismatchIsFetchedAgain)
{
    const QByteArray data = bytesOf(700000, 6);
    const auto server = startPeer(QStringLiteral("server"),
                                  {{"files", QJsonObject{{"D:8", serve("d8", data)}}}, {"corrupt_first", 1}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    const QString target = m_out + "/d8";
    ASSERT_TRUE(HX::SafeFile::write(target, QByteArray("old")));
    EXPECT_EQ(m_connection->downloadFile(request(8, 1, 'D', target)), 0);
    EXPECT_TRUE(readAll(target) == data);
    EXPECT_EQ(requests(*server).size(), 2);
    EXPECT_EQ(m_sleeps, std::vector<qint64>{750});
}

TEST_F(FileDownloadPeer, ABrokenTransferLeavesNoPartialFileUnderTheTargetName)
{
    const QByteArray data = bytesOf(900000, 7);
    const auto server = startPeer(QStringLiteral("server"),
                                  {{"files", QJsonObject{{"D:9", serve("d9", data)}}}, {"mode", "close_mid_reply"}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    const QString target = m_out + "/d9";
    ASSERT_TRUE(HX::SafeFile::write(target, QByteArray("previous copy")));
    EXPECT_EQ(m_connection->downloadFile(request(9, 1, 'D', target)), FileDownload::minus6);
    EXPECT_EQ(readAll(target), QByteArray("previous copy"));
    EXPECT_FALSE(QFileInfo::exists(FileDownload::temporaryPath(target)));
}

TEST_F(FileDownloadPeer, BusyAnswersAreWaitedOutWithGrowingPauses)
{
    const QByteArray data = bytesOf(1000, 8);
    const auto server = startPeer(QStringLiteral("server"), {{"files", QJsonObject{{"D:10", serve("d10", data)}}},
                                                             {"sequence", QJsonArray{"busy", "busy", "busy", "answer"}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    const QString target = m_out + "/d10";
    EXPECT_EQ(m_connection->downloadFile(request(10, 1, 'D', target)), 0);
    EXPECT_TRUE(readAll(target) == data);
    EXPECT_EQ(m_sleeps, (std::vector<qint64>{750, 1500, 2250}));
}

// Upstreams that close every connection without answering: the relay has failed at its first
// such close and is left at once; the server, which nothing replaces, gets the whole schedule.
// The relay stays out of the list until a probe reaches it again.
TEST_F(FileDownloadPeer, SilentUpstreamsAreAllTriedThenTheListIsReset)
{
    const auto relay = startPeer(QStringLiteral("relay"), {{"mode", "close"}});
    const auto server = startPeer(QStringLiteral("server"), {{"mode", "close"}});
    ASSERT_TRUE(relay->started());
    ASSERT_TRUE(server->started());
    configure(server->port(), {relay->port()}, true);
    m_connection->connector().stopProbingForTests();
    ASSERT_EQ(m_connection->connector().currentUpstreamPort(), relay->port());
    EXPECT_EQ(m_connection->downloadFile(request(11, 1, 'D', m_out + "/d11")), FileDownload::undefined);
    EXPECT_EQ(requests(*relay).size(), 1);
    EXPECT_EQ(requests(*server).size(), 31);
    EXPECT_EQ(m_sleeps.size(), 30u) << "no wait on the relay it left";
    EXPECT_EQ(m_connection->connector().currentUpstreamPort(), server->port());
    EXPECT_FALSE(QFileInfo::exists(m_out + "/d11"));
}

// A relay that refuses the connection, takes the request and never answers, or ends the
// connection in the middle of its answer is left after that one try, as one a probe found dead:
// the server serves the file after the retry schedule's first wait, or at once when the relay
// cut its answer short (its failure, no sign of a slow line).
TEST_F(FileDownloadPeer, ARelayThatRefusesOrStopsAnsweringIsLeftAfterOneTry)
{
    HX::client::Connector::setIOTimeoutForTests(1000);
    const struct {
        const char* mode;
        size_t waits;
    } cases[] = {{"refuse", 1}, {"stall", 1}, {"close", 0}, {"close_mid_reply", 0}};
    for (const auto& c : cases) {
        const char* mode = c.mode;
        SCOPED_TRACE(mode);
        m_sleeps.clear();
        const QByteArray data = bytesOf(70000, 12);
        const auto relay = startPeer(QStringLiteral("relay-") + QLatin1String(mode), {{"mode", mode}});
        const auto server = startPeer(QStringLiteral("server-") + QLatin1String(mode),
                                      {{"files", QJsonObject{{"D:14", serve("d14", data)}}}});
        ASSERT_TRUE(relay->started());
        ASSERT_TRUE(server->started());
        configure(server->port(), {relay->port()});
        m_connection->connector().stopProbingForTests();
        ASSERT_EQ(m_connection->connector().currentUpstreamPort(), relay->port());
        const QString target = m_out + "/d14-" + QLatin1String(mode);
        EXPECT_EQ(m_connection->downloadFile(request(14, 1, 'D', target)), 0);
        EXPECT_TRUE(readAll(target) == data);
        EXPECT_EQ(m_sleeps.size(), c.waits) << "then the server";
        EXPECT_EQ(requests(*server).size(), 1);
        // Out of the list until a probe reaches it again.
        EXPECT_EQ(m_connection->connector().currentUpstreamPort(), server->port());
    }
    HX::client::Connector::setIOTimeoutForTests(0);
}

TEST_F(FileDownloadPeer, AFullDiskIsRefusedAndLeavesNothingBehind)
{
    const QString small = hxtest::tempPath(QStringLiteral("small-disk"));
    const hxtest::SmallVolume volume(small);
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";

    const QByteArray data = bytesOf(200000, 9);
    const auto server = startPeer(QStringLiteral("server"), {{"files", QJsonObject{{"D:12", serve("d12", data)}}}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    const QString target = small + "/d12";
    ASSERT_TRUE(HX::SafeFile::write(target, QByteArray("kept")));
    EXPECT_EQ(m_connection->downloadFile(request(12, 1, 'D', target)), FileDownload::minus6);
    EXPECT_EQ(readAll(target), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(FileDownload::temporaryPath(target)));
}

TEST_F(FileDownloadPeer, TheShutdownFlagEndsAWaitingDownload)
{
    const auto server = startPeer(QStringLiteral("server"), {{"mode", "stall"}});
    ASSERT_TRUE(server->started());
    configure(server->port(), {});
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        setShutdownRequested();
    });
    QElapsedTimer timer;
    timer.start();
    const qint32 result = m_connection->downloadFile(request(13, 1, 'D', m_out + "/d13"));
    const qint64 elapsed = timer.elapsed();
    stopper.join();
    EXPECT_EQ(result, FileDownload::undefined);
    EXPECT_EQ(requests(*server).size(), 1);
    EXPECT_TRUE(m_sleeps.empty());
    std::cout << "download ended " << elapsed << " ms after it started (shutdown at 500 ms)\n";
}

TEST_F(FileDownloadPeer, TheRelayProgramServesIdenticalCopies)
{
    const QString data = hxtest::tempPath(QStringLiteral("relay-data"));
    const QByteArray forkD = bytesOf(2 * 524288 + 99, 10);
    const QByteArray forkR = bytesOf(4000, 11);
    relaytest::writeFork(data, 3000, 'D', forkD);
    relaytest::writeFork(data, 3000, 'R', forkR);
    hxtest::Peer relay(QStringLiteral("hx-test-relay"),
                       {QStringLiteral(HX_TEST_RELAY), QStringLiteral("--data"), data, QStringLiteral("--cert"),
                        m_serverCert.certificatePath, QStringLiteral("--key"), m_serverCert.keyPath,
                        QStringLiteral("--ca"), m_ca.certificatePath});
    ASSERT_TRUE(relay.started()) << relay.error().toStdString();
    const auto server = startPeer(QStringLiteral("server"), {});
    configure(server->port(), {relay.port()}, true);

    const QString target = m_out + "/f3000";
    EXPECT_EQ(m_connection->downloadFile(request(3000, 1, 'D', target)), 0);
    EXPECT_TRUE(readAll(target) == forkD);
    // The resource fork lands in the fork and leaves the data alone.
    EXPECT_EQ(m_connection->downloadFile(request(3000, 1, 'R', target)), 0);
    EXPECT_TRUE(readAll(HX::ResourceFork::resourceForkPathForFile(target)) == forkR);
    EXPECT_TRUE(readAll(target) == forkD);
    EXPECT_EQ(HX::ResourceFork::crc(target), crcOf(forkR));
    EXPECT_TRUE(requests(*server).isEmpty());
}

} // namespace
