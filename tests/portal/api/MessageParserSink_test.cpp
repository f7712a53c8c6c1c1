// The portal link's frame reader fed chunk by chunk, as the socket delivers them.
#include "portal/src/api/HxcldKioskMessageParserSink.h"

#include "support/LogCapture.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QtEndian>

namespace {

// Builds length-prefixed frames, feeds them to the parser sink in chosen chunks and checks what
// comes out of its callbacks. A Recorder owns one sink and turns the callbacks into lists and a
// counter, so a test can compare them after each step. The sink keeps unfinished bytes between
// add() calls, which is why every test makes its own Recorder. Bad payloads cost one frame, a
// refused length ends the reading, and close() drops what is unfinished.
QByteArray frame(const QByteArray& payload)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), header.data());
    return header + payload;
}

// A length with no payload behind it, so that a test can announce sizes it never sends.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

// The callbacks capture this, so a Recorder has to stay where it was built. The sink is declared
// last and is therefore destroyed before the lists its callbacks write to.
struct Recorder {
    QList<QJsonObject> messages;
    QStringList errors;
    int closed = 0;
    HxcldKioskMessageParserSink sink{{[this](const QJsonObject& o) { messages.append(o); },
                                      [this](const QString& e) { errors.append(e); }, [this] { ++closed; }}};

    // Cuts the bytes into the given sizes and sends the rest as one last chunk. The 28-byte frame
    // of kFirst with {1, 1, 1} arrives as 1, 1, 1 and 25 bytes; empty cuts send everything at
    // once.
    void feed(const QByteArray& bytes, const QList<int>& cuts)
    {
        qsizetype at = 0;
        for (int size : cuts) {
            sink.add(bytes.mid(at, size));
            at += size;
        }
        // Without this check, cuts that use up the stream would be followed by an empty chunk.
        if (at < bytes.size())
            sink.add(bytes.mid(at));
    }
};

// The payload sizes, 24 bytes here and 76 for kSecond, are written into the cuts and a log check
// below; changing either text means changing those numbers.
const QByteArray kFirst = R"({"msgType":"verifyResp"})";
const QByteArray kSecond = R"({"msgType":"controllerState","controllerState":{"statusText":"Zürich ✓"}})";
const QByteArray kThird = R"({"msgType":"newUserNotifications","newUserNotifications":{}})";

struct SplitCase {
    const char* name;
    QList<int> cuts;   // chunk sizes; what is left goes in one last chunk
};

class FrameSplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FrameSplits, EveryFrameArrivesOnceInOrder)
{
    const QByteArray stream = frame(kFirst) + frame(kSecond) + frame(kThird);
    QList<int> cuts = GetParam().cuts;
    // {1} stands for one byte per chunk throughout. Taken literally, feed() would send one byte
    // and then all the rest.
    if (cuts == QList<int>{1})
        cuts = QList<int>(stream.size(), 1);
    Recorder r;
    r.feed(stream, cuts);
    ASSERT_EQ(r.messages.size(), 3) << GetParam().name;
    EXPECT_EQ(r.messages[0], QJsonDocument::fromJson(kFirst).object());
    EXPECT_EQ(r.messages[1].value("controllerState").toObject().value("statusText").toString(),
              QString::fromUtf8("Zürich ✓"));
    EXPECT_EQ(r.messages[2], QJsonDocument::fromJson(kThird).object());
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(r.sink.buffered(), 0);
}

// The last cut falls at 4 + 24 + 4 + 64 = 96 bytes: byte 64 of kSecond is the first of the two
// bytes of "ü", so decoding before the payload is complete would spoil the text.
INSTANTIATE_TEST_SUITE_P(Cuts, FrameSplits,
                         ::testing::Values(SplitCase{"all in one chunk", {}}, SplitCase{"one byte per chunk", {1}},
                                           SplitCase{"inside the first header", {2}},
                                           SplitCase{"right after a header", {4}},
                                           // two whole frames and two bytes of the third
                                           SplitCase{"two frames and a piece", {4 + 24 + 4 + 76 + 2}},
                                           SplitCase{"inside a UTF-8 sequence", {4 + 24 + 4 + 64}}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names: "inside a UTF-8 sequence" becomes "inside_a_UTF_8_sequence".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(MessageParserSink, BytePerByteWaitsForHeaderThenPayload)
{
    portaltest::LogCapture log(101);
    Recorder r;
    const QByteArray bytes = frame(kFirst);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        r.sink.add(bytes.mid(i, 1));
        EXPECT_EQ(r.messages.size(), i + 1 == bytes.size() ? 1 : 0) << "after byte " << i;
    }
    // Bytes one to three each leave the header short; the fourth completes it.
    EXPECT_EQ(log.count("[HXCLD] not enough data for header"), 3);
    EXPECT_TRUE(log.contains("[HXCLD] received header"));
    EXPECT_TRUE(log.contains("[HXCLD] payload size: 24"));
    EXPECT_TRUE(log.contains("[HXCLD] received full message"));
    EXPECT_TRUE(log.contains("FINEST Kiosk - [HXCLD] received 1 bytes"));
}

TEST(MessageParserSink, FinestLinesStayOutAtTheDefaultLevel)
{
    portaltest::LogCapture log(10);
    Recorder r;
    // The same three short headers as above, but at level 10 they must leave no line.
    r.feed(frame(kFirst), {1, 1, 1});
    EXPECT_EQ(r.messages.size(), 1);
    EXPECT_FALSE(log.contains("not enough data"));
    EXPECT_FALSE(log.contains("received header"));
}

struct BadPayload {
    const char* name;
    QByteArray payload;
    const char* inError;
};

class InvalidPayloads : public ::testing::TestWithParam<BadPayload> {};

TEST_P(InvalidPayloads, ReportedThenReadingGoesOn)
{
    portaltest::LogCapture log(10);
    Recorder r;
    // Both frames go in as one chunk, so the sink has to move on to the good frame within the same
    // add().
    r.feed(frame(GetParam().payload) + frame(kFirst), {});
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].startsWith("InvalidMessage: Failed to parse message body: ")) << r.errors[0].toStdString();
    EXPECT_TRUE(r.errors[0].contains(GetParam().inError)) << r.errors[0].toStdString();
    // The bad frame is skipped; the next one still arrives.
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0], QJsonDocument::fromJson(kFirst).object());
    EXPECT_TRUE(log.contains("SEVERE Kiosk - [HXCLD] Failed to parse message body: "));
    EXPECT_TRUE(log.contains("SEVERE Kiosk - [HXCLD] Failed to parse message: InvalidMessage: "));
}

// An empty payload is still a whole frame and fails as JSON. The list and the number are valid
// JSON, but a message has to be an object.
INSTANTIATE_TEST_SUITE_P(Payloads, InvalidPayloads,
                         ::testing::Values(BadPayload{"empty", "", "FormatException"},
                                           BadPayload{"list", "[1,2]", "TypeError: the JSON value is a list"},
                                           BadPayload{"number", "42", "TypeError: the JSON value is a number"},
                                           BadPayload{"broken", "{\"msgType\":", "FormatException"},
                                           BadPayload{"latin1", "{\"a\":\"\xe9\"}", "invalid UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageParserSink, ImpossibleLengthRefusedAtItsHeader)
{
    // The middle two would turn negative as signed 32-bit numbers; the last is the first length
    // above the limit.
    for (quint32 length : {quint32(0x7fffffff), quint32(0x80000000), quint32(0xffffffff),
                           quint32(HxcldKioskMessageParser::kMaxPayloadSize + 1)}) {
        Recorder r;
        // Only the header: the refusal must not wait for (or keep room for) the payload.
        r.sink.add(header(length));
        ASSERT_EQ(r.errors.size(), 1) << length;
        EXPECT_TRUE(r.errors[0].startsWith("InvalidMessage: Frame length ")) << r.errors[0].toStdString();
        EXPECT_EQ(r.sink.buffered(), 0);
        // The frame's end is unknown: nothing after it is read as a frame.
        r.sink.add(frame(kFirst));
        EXPECT_TRUE(r.messages.isEmpty());
        EXPECT_EQ(r.sink.buffered(), 0);
    }
}

TEST(MessageParserSink, LargestAcceptedLengthWaitsForItsPayload)
{
    Recorder r;
    // The limit itself is accepted. Ten payload bytes follow, and buffered() counts them together
    // with the four header bytes.
    r.sink.add(header(quint32(HxcldKioskMessageParser::kMaxPayloadSize)) + "{\"msgType\"");
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(r.sink.buffered(), 4 + 10);
}

TEST(MessageParserSink, EndInsideAFrameDropsIt)
{
    Recorder r;
    // Ten bytes of the second frame are its header and six bytes of payload.
    const QByteArray bytes = frame(kFirst) + frame(kSecond).left(10);
    r.feed(bytes, {});
    r.sink.close();
    EXPECT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.closed, 1);
    EXPECT_EQ(r.sink.buffered(), 0);
    // Had close() kept those ten bytes, this remainder would complete the second message.
    r.sink.add(frame(kSecond).mid(10));
    EXPECT_EQ(r.messages.size(), 1);
}

TEST(MessageParserSink, SourceErrorsPassThrough)
{
    Recorder r;
    // The text arrives as given, without the "InvalidMessage: " put before parse failures.
    r.sink.addError("The remote host closed the connection");
    ASSERT_EQ(r.errors, QStringList{"The remote host closed the connection"});
}

} // namespace
