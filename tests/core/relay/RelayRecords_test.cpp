// The records that carry one request through the relay: message ids, outgoing copies of
// incoming requests, and the 48-byte work-item record as it travels on the wire.
#include "core/relay/DravikRequestIn.h"
#include "core/relay/DravikRequestOut.h"
#include "core/relay/ServerWorkItemNetwork.h"
#include "core/transport/DravikRequestCodes.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

TEST(DravikMsg, IdsStartAtOneAndStayUniqueAcrossThreads)
{
    // Each test runs in a process of its own, so this is the process's first message.
    HX::DravikRequestOut first(7);
    EXPECT_EQ(first.msgId(), 1u);

    constexpr int kPerThread = 2000;
    std::vector<std::vector<unsigned long long>> ids(4);
    std::vector<std::thread> threads;
    for (auto& out : ids)
        threads.emplace_back([&out] {
            for (int i = 0; i < kPerThread; ++i)
                out.push_back(HX::DravikRequestIn(1, 2, QHostAddress::LocalHost).reqId);
        });
    for (auto& thread : threads)
        thread.join();
    std::set<unsigned long long> all;
    for (const auto& out : ids)
        all.insert(out.begin(), out.end());
    EXPECT_EQ(all.size(), size_t(4 * kPerThread));
}

TEST(DravikRequestOut, CopiesTheHeaderAndOnlyContentThatExists)
{
    HX::DravikRequestIn in(3, 42, QHostAddress(QStringLiteral("10.1.2.3")));
    in.header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2;
    in.header.subType = 'D';
    in.header.param1 = 99;

    const HX::DravikRequestOut empty(in);
    EXPECT_TRUE(empty.writers().empty());
    EXPECT_EQ(empty.contentSize(), 0u);
    EXPECT_EQ(empty.socketId, 42u);
    EXPECT_EQ(empty.requestCode, HX::dravik::DR_REQUEST_DOWNLOAD_FILE_2);
    EXPECT_EQ(empty.param1, 99u);
    EXPECT_NE(empty.msgId(), in.reqId);

    in.content = QByteArray("0123456789");
    HX::DravikRequestOut withContent(in);
    EXPECT_EQ(withContent.writers().size(), 1u);
    EXPECT_EQ(withContent.contentSize(), 10u);

    withContent.addContent(QByteArray("abc"));
    EXPECT_EQ(withContent.contentSize(), 13u);
    const auto released = withContent.releaseContentWriters();
    EXPECT_EQ(released.size(), 2u);
    EXPECT_EQ(withContent.contentSize(), 0u);
}

TEST(DravikRequestIn, RequestInfoNamesTheCodeInWireOrder)
{
    HX::DravikRequestIn in(-2, 17, QHostAddress::LocalHost);
    in.header.requestCode = HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES;
    EXPECT_EQ(in.requestInfo(), QStringLiteral("msgSvcId=-2 socketId=17 reqId=%1 reqType=%2(dLAF)")
                                    .arg(in.reqId)
                                    .arg(HX::dravik::DR_REQUEST_DOWNLOAD_ALL_FILESET_FILES));
    EXPECT_TRUE(in.received.isValid());
    EXPECT_FALSE(in.handled.isValid());
}

TEST(ServerWorkItemNetwork, WireLayoutIsBigEndianWithTheForkInPlace)
{
    HX::ServerWorkItemNetwork record;
    record.fileNum = 1;
    record.fileVersion = 0x01020304;
    record.fork = 'R';
    record.fileOffset = 1000;
    record.requestType = 0;
    record.fileSize = 0x0000000100000005LL;
    record.fileCRC = 0xCBF43926u;
    HX::ServerWorkItemNetwork wire = record;
    wire.hton();

    // The layout a client writes, byte by byte.
    QByteArray expected(48, '\0');
    expected[7] = 1;
    expected[8] = 1, expected[9] = 2, expected[10] = 3, expected[11] = 4;
    expected[12] = 'R';
    expected[30] = char(0x03), expected[31] = char(0xE8);
    expected[39] = 1, expected[43] = 5;
    expected[44] = char(0xCB), expected[45] = char(0xF4), expected[46] = char(0x39), expected[47] = char(0x26);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&wire), 48).toHex(), expected.toHex());

    wire.ntoh();
    EXPECT_EQ(std::memcmp(&wire, &record, sizeof record), 0);
}
