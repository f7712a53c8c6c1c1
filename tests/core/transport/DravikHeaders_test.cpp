// The fixed request and reply headers against bytes built by python's struct module, and the
// request-code properties the relay and the requester decide by.
#include "support/Peer.h"
#include "support/TestRoot.h"

#include "core/foundation/SystemRoot.h"
#include "core/foundation/records/RecordStream.h"
#include "core/platform/OSVersion.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/serverReply.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDataStream>

#include <stdexcept>

using HX::records::fourCC;

namespace {

quint32 codeOf(const char* text)
{
    return (quint32(quint8(text[0])) << 24) | (quint32(quint8(text[1])) << 16) | (quint32(quint8(text[2])) << 8)
         | quint32(quint8(text[3]));
}

QByteArray pythonBytes(const char* name)
{
    QByteArray out;
    QByteArray err;
    const int rc = hxtest::runProgram(
        QStringLiteral(HX_PYTHON3),
        {hxtest::testDataPath(QStringLiteral("core/transport/testdata/dravik_headers.py")), QLatin1String(name)},
        &out, &err);
    EXPECT_EQ(rc, 0) << name << ": " << err.toStdString();
    return out;
}

QByteArray written(const auto& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream.setVersion(QDataStream::Qt_4_0);
    write(stream);
    return bytes;
}

struct Reader {
    explicit Reader(const QByteArray& bytes)
        : data(bytes)
        , buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
        stream.setDevice(&buffer);
        stream.setVersion(QDataStream::Qt_4_0);
    }
    QByteArray data;
    QBuffer buffer;
    QDataStream stream;
};

DravikRequest makeRequest(quint32 code, quint32 versionOrUserId, quint8 platform, quint8 subType, quint32 p1,
                          quint32 p2, quint32 p3, quint32 p4)
{
    DravikRequest request;
    request.requestCode = code;
    request.versionOrUserId = versionOrUserId;
    request.clientPlatform = platform;
    request.subType = subType;
    request.param1 = p1;
    request.param2 = p2;
    request.param3 = p3;
    request.param4 = p4;
    return request;
}

void expectSameRequest(const DravikRequest& a, const DravikRequest& b)
{
    EXPECT_EQ(a.magic, b.magic);
    EXPECT_EQ(a.requestCode, b.requestCode);
    EXPECT_EQ(a.versionOrUserId, b.versionOrUserId);
    EXPECT_EQ(a.clientPlatform, b.clientPlatform);
    EXPECT_EQ(a.subType, b.subType);
    EXPECT_EQ(a.param1, b.param1);
    EXPECT_EQ(a.param2, b.param2);
    EXPECT_EQ(a.param3, b.param3);
    EXPECT_EQ(a.param4, b.param4);
}

} // namespace

TEST(DravikRequestWire, MatchesPythonBytesBothWays)
{
    struct Case {
        const char* fixture;
        DravikRequest request;
    };
    const Case cases[] = {
        {"request_default", DravikRequest()},
        {"request_download_container",
         makeRequest(fourCC("dlFI"), 0, 'x', 'F', 0x01020304, 7, 0, 0xA0B0C0D0)},
        {"request_download_all", makeRequest(fourCC("dLAF"), 0xFFFFFFFE, 'l', 'D', 3, 0, 0x80000001, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray golden = pythonBytes(c.fixture);
        ASSERT_EQ(golden.size(), 32);
        int count = 0;
        EXPECT_EQ(written([&](QDataStream& s) { count = c.request.toStream(s); }), golden);
        EXPECT_EQ(count, 32);
        EXPECT_EQ(c.request.getSize(), 32);

        // The reserved bytes are skipped, not folded into the sub-type.
        QByteArray dirty = golden;
        dirty[14] = char(0x5A);
        dirty[15] = char(0xA5);
        Reader reader(dirty);
        DravikRequest read;
        read.magic = 0;
        EXPECT_EQ(read.fromStream(reader.stream), 32);
        expectSameRequest(read, c.request);
    }
}

TEST(DravikRequestWire, ShortDeviceGivesZeroAndConsumesNothing)
{
    Reader reader(pythonBytes("request_download_all").left(31));
    DravikRequest read;
    EXPECT_EQ(read.fromStream(reader.stream), 0);
    EXPECT_EQ(reader.buffer.pos(), 0);
}

TEST(DravikReplyWire, MatchesPythonBytesBothWays)
{
    struct Case {
        const char* fixture;
        DravikReply::REPLY_VERSION version;
        quint32 code;
        quint32 contentLength;
        qint16 result;
        quint8 platform;
        quint32 extras[6];
    };
    const Case cases[] = {
        {"reply_v1_file_info", DravikReply::REPLY_VERSION_1, fourCC("gFIn"), 5, -1, 'x', {}},
        {"reply_v1_busy", DravikReply::REPLY_VERSION_1, fourCC("gFIn"), 0, -5, 'i', {}},
        {"reply_v2_download", DravikReply::REPLY_VERSION_2, fourCC("dlFI"), 5, 0, 'l', {1, 2, 0xDEADBEEF}},
        // The fork letter of the missing file travels in the platform byte.
        {"reply_v2_missing_file", DravikReply::REPLY_VERSION_2, fourCC("dLAF"), 0, -1, 'R', {4711, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QByteArray golden = pythonBytes(c.fixture);
        DravikReply reply(c.version);
        reply.requestCode = c.code;
        reply.alwaysOne = 1;
        reply.contentLength = c.contentLength;
        reply.result = c.result;
        reply.replierPlatform = c.platform;
        reply.extra1 = c.extras[0];
        reply.extra2 = c.extras[1];
        reply.extra3 = c.extras[2];
        int count = 0;
        EXPECT_EQ(written([&](QDataStream& s) { count = reply.toStream(s); }), golden);
        EXPECT_EQ(count, golden.size());
        EXPECT_EQ(count, c.version == DravikReply::REPLY_VERSION_1 ? DravikReply::v1Size_ : DravikReply::v2Size_);

        QByteArray dirty = golden;
        dirty[19] = char(0x7F); // reserved: read and dropped
        Reader reader(dirty);
        DravikReply read(c.version);
        read.magic = 0;
        EXPECT_EQ(read.fromStream(reader.stream), golden.size());
        EXPECT_EQ(read.magic, fourCC("Kemu"));
        EXPECT_EQ(read.requestCode, c.code);
        EXPECT_EQ(read.alwaysOne, 1u);
        EXPECT_EQ(read.contentLength, c.contentLength);
        EXPECT_EQ(read.result, c.result);
        EXPECT_EQ(read.replierPlatform, c.platform);
        EXPECT_EQ(read.extra1, c.extras[0]);
        EXPECT_EQ(read.extra2, c.extras[1]);
        EXPECT_EQ(read.extra3, c.extras[2]);
    }
}

TEST(DravikReplyWire, VersionOneReadOfVersionTwoBytesTakesTwentyAndLeavesTheRest)
{
    const QByteArray golden = pythonBytes("reply_v2_download");
    ASSERT_EQ(golden.size(), 44);
    Reader reader(golden);
    DravikReply v1(DravikReply::REPLY_VERSION_1);
    EXPECT_EQ(v1.fromStream(reader.stream), DravikReply::v1Size_);
    EXPECT_EQ(reader.buffer.pos(), 20);
    EXPECT_EQ(reader.buffer.bytesAvailable(), 24);
    EXPECT_EQ(v1.requestCode, fourCC("dlFI"));
    EXPECT_EQ(v1.contentLength, 5u);
    EXPECT_EQ(v1.extra1, 0u);
}

TEST(DravikReplyWire, VersionTwoReadNeedsAllFortyFourBytes)
{
    Reader reader(pythonBytes("reply_v2_download").left(43));
    DravikReply v2(DravikReply::REPLY_VERSION_2);
    EXPECT_EQ(v2.fromStream(reader.stream), 0);
    EXPECT_EQ(reader.buffer.pos(), 0);
}

TEST(DravikReplyWire, UnsetVersionIsWrittenAndReadAsVersionTwo)
{
    DravikReply reply(DravikReply::REPLY_VERSION_NONE);
    int count = 0;
    const QByteArray bytes = written([&](QDataStream& s) { count = reply.toStream(s); });
    EXPECT_EQ(count, 44);
    EXPECT_EQ(bytes.size(), 44);
}

TEST(DravikReply, FileSizeOfDownloadReplySpansBothWords)
{
    Reader reader(pythonBytes("reply_v2_download"));
    DravikReply reply(DravikReply::REPLY_VERSION_2);
    ASSERT_EQ(reply.fromStream(reader.stream), 44);
    EXPECT_EQ((quint64(reply.extra1) << 32) + reply.contentLength, 4294967301ull);
}

TEST(DravikReply, RequesterChoosesVersionThroughConfigReply)
{
    struct Case {
        const char* code;
        DravikReply::REPLY_VERSION version;
    };
    const Case cases[] = {
        {"FSpt", DravikReply::REPLY_VERSION_2}, {"dLAF", DravikReply::REPLY_VERSION_2},
        {"dlFI", DravikReply::REPLY_VERSION_2}, {"gFIN", DravikReply::REPLY_VERSION_2},
        {"dlFi", DravikReply::REPLY_VERSION_1}, {"gFIn", DravikReply::REPLY_VERSION_1},
        {"F2BL", DravikReply::REPLY_VERSION_1}, {"ssV2", DravikReply::REPLY_VERSION_1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        DravikRequest request;
        request.requestCode = codeOf(c.code);
        DravikReply reply(DravikReply::REPLY_VERSION_NONE);
        reply.magic = 0;
        request.configReply(reply);
        EXPECT_EQ(reply.replyVersion, c.version);
        EXPECT_EQ(request.getReplyVersion(), c.version);
        EXPECT_EQ(request.needsReply2(), c.version == DravikReply::REPLY_VERSION_2);
        EXPECT_EQ(reply.magic, fourCC("Kemu"));
        EXPECT_EQ(reply.requestCode, request.requestCode);
        EXPECT_EQ(reply.alwaysOne, 1u);

        const DravikReply fromRequest(request);
        EXPECT_EQ(fromRequest.replyVersion, c.version);
    }
}

TEST(DravikReply, ReplierPlatformIsThisSystemsCode)
{
    const QString path = HX::systemPath(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>ProductName</key><string>macOS</string>"
               "<key>ProductVersion</key><string>11.7.10</string></dict></plist>");
    file.close();
    OSVersion::singleton_version = OSVersion();

    DravikRequest request;
    request.requestCode = fourCC("dlFI");
    const DravikReply reply(request);
    EXPECT_EQ(reply.replierPlatform, 'r') << "the code of macOS 11";
}

TEST(DravikReply, GetReplyVersionCorrectsFixedSizeCodesOnly)
{
    DravikReply old(DravikReply::REPLY_VERSION_2);
    old.requestCode = fourCC("dlFi");
    EXPECT_EQ(old.getReplyVersion(), DravikReply::REPLY_VERSION_1);
    EXPECT_EQ(old.replyVersion, DravikReply::REPLY_VERSION_1);

    DravikReply current(DravikReply::REPLY_VERSION_1);
    current.requestCode = fourCC("gFIN");
    EXPECT_EQ(current.getReplyVersion(), DravikReply::REPLY_VERSION_2);

    DravikReply properties(DravikReply::REPLY_VERSION_1);
    properties.requestCode = fourCC("FSpt");
    EXPECT_EQ(properties.getReplyVersion(), DravikReply::REPLY_VERSION_1);
}

TEST(DravikRequest, ValidityAndWorkerThreadBySubType)
{
    struct Case {
        const char* code;
        quint8 subType;
        bool valid;
        bool worker;
    };
    const Case cases[] = {
        {"dlFI", 'P', true, true},  {"dlFI", 0, false, true},   {"dlFI", 'X', false, true},
        {"dlFI", 'D', true, true},  {"dlFI", 'F', true, true},  {"dlFI", 'R', true, true},
        {"dlFI", 'I', true, false}, {"dlFI", 'M', true, false}, {"dlFI", 'S', true, false},
        {"FSpt", 'P', true, true},  {"dLAF", 'D', true, true},  {"dlFi", 'M', true, false},
        {"gFIN", 'D', true, false}, {"gFIn", 0, false, false},  {"F2BL", 'X', true, false},
        {"F2BL", 0, true, false},   {"HXtk", 'D', true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.subType));
        DravikRequest request;
        request.requestCode = codeOf(c.code);
        request.subType = c.subType;
        EXPECT_EQ(request.isValid(), c.valid);
        EXPECT_EQ(request.needsWorkerThread(), c.worker);
        request.magic = fourCC("Kemv");
        EXPECT_FALSE(request.isValid());
    }
}

TEST(DravikRequest, NatsCompatibleCodes)
{
    const char* const bus[] = {"F2BL", "FKCL", "FSil", "FSsi", "HXIL", "HXgr", "HXtk", "Fsul", "dlFI", "fsV2", "ssV2"};
    const char* const socketOnly[] = {"FSpt", "dlFi", "dLAF", "gFIN", "gFIn", "FBSI", "FBHB",
                                      "HXBg", "HXGP", "HXwP", "HXbp", "HXss", "Kemu"};
    for (const char* code : bus)
        EXPECT_TRUE(isNatsCompatible(codeOf(code))) << code;
    for (const char* code : socketOnly)
        EXPECT_FALSE(isNatsCompatible(codeOf(code))) << code;
}

TEST(DravikRequest, DebugStringNamesTheCode)
{
    DravikRequest request;
    request.requestCode = fourCC("F2BL");
    request.versionOrUserId = 77;
    EXPECT_EQ(request.debugString(),
              QStringLiteral("[type=DR_SERVER_LOGON_2 - code=%1 - version/userID=77]").arg(fourCC("Kemu")));
}

TEST(serverReplyWire, MatchesPythonBytesBothWays)
{
    const QByteArray golden = pythonBytes("server_reply_status");
    ASSERT_EQ(golden.size(), 56);
    DravikRequest request;
    request.requestCode = fourCC("ssV2");
    serverReply reply(request);
    reply.words[5] = 1234;
    reply.words[6] = 2;
    reply.words[13] = 0xFFFFFFFF;
    EXPECT_EQ(written([&](QDataStream& s) { s << reply; }), golden);
    EXPECT_EQ(reply.words[0], fourCC("Kemu")) << "the write converts a copy";

    Reader reader(golden);
    serverReply read;
    reader.stream >> read;
    EXPECT_EQ(read.words[0], fourCC("Kemu"));
    EXPECT_EQ(read.words[1], fourCC("ssV2"));
    EXPECT_EQ(read.words[5], 1234u);
    EXPECT_EQ(read.words[6], 2u);
    EXPECT_EQ(read.words[13], 0xFFFFFFFFu);
    EXPECT_EQ(read.words[2], 0u);
}

TEST(serverReplyWire, ShortReadThrowsAndLeavesTheRecord)
{
    Reader reader(pythonBytes("server_reply_status").left(55));
    serverReply read;
    read.words[3] = 99;
    try {
        reader.stream >> read;
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to read serverReply.");
    }
    EXPECT_EQ(read.words[3], 99u);
}

TEST(serverReplyWire, DeviceThatTakesNothingThrows)
{
    QBuffer closed; // never opened: every write is refused
    QDataStream stream(&closed);
    try {
        stream << serverReply();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to serialise serverReply to stream");
    }
}

TEST(serverReply, DefaultIsAllZero)
{
    const serverReply reply;
    for (quint32 word : reply.words)
        EXPECT_EQ(word, 0u);
}
