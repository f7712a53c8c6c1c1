// Frames of the portal link on a real loopback connection: what one read takes from the
// buffer, which texts it accepts, what it drops, and the envelopes the daemon writes.
#include "tests/QtClient/kiosk/LoopbackPair.h"

#include "QtClient/kiosk/KioskSocketUtil.h"

#include "support/LogFile.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using hxtest::frame;
using hxtest::LoopbackPair;

// The handler captures this Collected by address and copies each message into it, so the object
// must stay in place and outlive every read that uses the handler.
struct Collected {
    QList<gpb_kiosk::MsgWrapper> messages;
    HX::KioskSocketUtil::MessageHandler handler()
    {
        return [this](const gpb_kiosk::MsgWrapper& message) { messages.append(message); };
    }
};

const QByteArray kStatusReq = R"({"msgType": "clientStatusReq", "clientStatusReq": {"requestId": 7}})";
const QByteArray kVerifyReq = R"({"msgType": "verifyReq", "verifyReq": {"requestId": 8}})";
const QByteArray kInstallReq =
    R"({"msgType": "installReq", "installReq": {"filesets": [{"filesetRevisionId": 41, "status": "NOT_INSTALLED"}]}})";

TEST(KioskSocketUtilRead, TakesEveryCompleteFrameAndKeepsThePartialOneForLater)
{
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok());
    const QByteArray third = frame(kInstallReq);
    // Two whole frames and the first half of a third go in with one delivery. deliver returns once
    // all of it is buffered, so the read below sees every byte and cannot pass or fail by timing.
    ASSERT_TRUE(pair.deliver(frame(kStatusReq) + frame(kVerifyReq) + third.left(third.size() / 2)));
    Collected got;
    EXPECT_TRUE(HX::KioskSocketUtil::readMessages(pair.near(), got.handler()));
    ASSERT_EQ(got.messages.size(), 2);
    EXPECT_EQ(got.messages[0].msgtype(), gpb_kiosk::clientStatusReq);
    EXPECT_EQ(got.messages[0].clientstatusreq().requestid(), 7);
    EXPECT_EQ(got.messages[1].msgtype(), gpb_kiosk::verifyReq);
    // The count includes the third frame's length prefix: a frame that is not complete is left
    // untouched from its first byte, so a later read can start again at the length.
    EXPECT_EQ(pair.near().bytesAvailable(), third.size() / 2) << "the half frame stays buffered";

    // left(size / 2) and mid(size / 2) meet at the same offset, so the two halves make up the
    // frame without a gap or overlap, even when its size is odd.
    ASSERT_TRUE(pair.deliver(third.mid(third.size() / 2)));
    EXPECT_TRUE(HX::KioskSocketUtil::readMessages(pair.near(), got.handler()));
    ASSERT_EQ(got.messages.size(), 3);
    EXPECT_EQ(got.messages[2].msgtype(), gpb_kiosk::installReq);
    ASSERT_EQ(got.messages[2].installreq().filesets_size(), 1);
    EXPECT_EQ(got.messages[2].installreq().filesets(0).fileset_revision_id(), 41u);
    EXPECT_EQ(pair.near().bytesAvailable(), 0);
}

TEST(KioskSocketUtilRead, ALengthAloneGivesNoCallAndNoLogLine)
{
    hxtest::LogFile log;
    const QByteArray whole = frame(kVerifyReq);
    // Cuts 1 and 3 end inside the length prefix, 4 is the prefix with no text, and 5 adds the
    // first byte of the text. In each case the read has to succeed without taking anything.
    for (int cut : {1, 3, 4, 5}) {
        SCOPED_TRACE(cut);
        // A new connection for each cut: the bytes of the previous one stay buffered and would
        // otherwise run together with these.
        LoopbackPair each;
        ASSERT_TRUE(each.deliver(whole.left(cut)));
        Collected got;
        EXPECT_TRUE(HX::KioskSocketUtil::readMessages(each.near(), got.handler()));
        EXPECT_TRUE(got.messages.isEmpty());
        EXPECT_EQ(each.near().bytesAvailable(), cut);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

TEST(KioskSocketUtilRead, AcceptsEveryFormTheMappingAllows)
{
    struct Case {
        const char* name;
        QByteArray text;
        gpb_kiosk::MsgType type;
    };
    // Each text must convert to one message of the given type. The number 16 stands for the same
    // type as the name clientStatusReq, and an envelope may come with its type alone.
    const Case cases[] = {
        {"unknown field at the top", R"({"msgType": "verifyReq", "verifyReq": {"requestId": 1}, "extra": [1, {"a": 2}]})",
         gpb_kiosk::verifyReq},
        {"unknown field in the body", R"({"msgType": "verifyReq", "verifyReq": {"requestId": 1, "later": true}})",
         gpb_kiosk::verifyReq},
        {"enum by number", R"({"msgType": 16, "clientStatusReq": {"requestId": 1}})", gpb_kiosk::clientStatusReq},
        {"schema field names", R"({"msgType": "filesetReq", "filesetReq": {"logged_in_user_name": "ann"}})",
         gpb_kiosk::filesetReq},
        {"no body", R"({"msgType": "installReq"})", gpb_kiosk::installReq},
        {"compact text", R"({"msgType":"verifyReq","verifyReq":{"requestId":1}})", gpb_kiosk::verifyReq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPair pair;
        ASSERT_TRUE(pair.deliver(frame(c.text)));
        Collected got;
        EXPECT_TRUE(HX::KioskSocketUtil::readMessages(pair.near(), got.handler()));
        ASSERT_EQ(got.messages.size(), 1);
        EXPECT_EQ(got.messages[0].msgtype(), c.type);
    }
    // The table compares types only, so it would also pass if logged_in_user_name had been skipped
    // as an unknown field. This reads the value back to show that the underscore spelling reaches
    // the field.
    LoopbackPair pair;
    ASSERT_TRUE(pair.deliver(frame(R"({"msgType": "filesetReq", "filesetReq": {"logged_in_user_name": "ann"}})")));
    Collected got;
    HX::KioskSocketUtil::readMessages(pair.near(), got.handler());
    ASSERT_EQ(got.messages.size(), 1);
    EXPECT_EQ(got.messages[0].filesetreq().logged_in_user_name(), "ann");
}

TEST(KioskSocketUtilRead, AFrameThatDoesNotConvertIsDroppedAndTheNextOneStillCounts)
{
    // The last entry is empty, so its frame is just four zero bytes. A length of 0 is a complete
    // frame whose text fails to convert, not one still to be waited for.
    const QByteArray bad[] = {
        "not json at all",
        R"({"msgType": "noSuchType"})",
        R"({"msgType": "verifyReq", "verifyReq": {"requestId": "seven"}})",
        R"({"verifyReq": {"requestId": 1}})", // the envelope's type is required
        "",
    };
    int round = 0;
    for (const QByteArray& text : bad) {
        SCOPED_TRACE(text.toStdString());
        // Each round logs to its own file, round-1.log to round-5.log, so the exact comparison of
        // lines below counts this round's failure only.
        hxtest::LogFile log(LogLevel::TRACE, QStringLiteral("round-%1.log").arg(++round));
        LoopbackPair pair;
        // The good frame directly behind the bad one shows that exactly the bad frame's bytes were
        // dropped: one byte too many or too few and the next length would be misread.
        ASSERT_TRUE(pair.deliver(frame(text) + frame(kVerifyReq)));
        Collected got;
        EXPECT_TRUE(HX::KioskSocketUtil::readMessages(pair.near(), got.handler()));
        ASSERT_EQ(got.messages.size(), 1);
        EXPECT_EQ(got.messages[0].msgtype(), gpb_kiosk::verifyReq);
        EXPECT_EQ(log.containing("Error while reading request from kiosk, status = 2"),
                  QStringList{"FATAL Error while reading request from kiosk, status = 2"});
    }
}

TEST(KioskSocketUtilRead, AFrameOverTheLimitGivesTheConnectionUp)
{
    hxtest::LogFile log;
    LoopbackPair pair;
    // One more than the limit is the smallest length refused; the limit itself is tried at the end
    // of this test.
    const quint32 tooLong = HX::KioskSocketUtil::kMaxFrameLength + 1;
    QByteArray bytes = frame(kVerifyReq);
    // The prefix is built by hand, highest byte first, because frame() takes the length from a
    // real text. Each char() keeps the low eight bits of its shifted value.
    bytes.append(char(tooLong >> 24)).append(char(tooLong >> 16)).append(char(tooLong >> 8)).append(char(tooLong));
    // Only a few bytes of the announced text are sent, so the refusal has to come from the length
    // alone, without waiting for the rest.
    bytes.append("{\"msgType\"");
    ASSERT_TRUE(pair.deliver(bytes));
    Collected got;
    EXPECT_FALSE(HX::KioskSocketUtil::readMessages(pair.near(), got.handler()));
    ASSERT_EQ(got.messages.size(), 1) << "the frames before it are still handled";
    EXPECT_EQ(log.containing("dropping the connection").size(), 1) << log.messages().join('\n').toStdString();

    // The longest frame taken is still waited for.
    LoopbackPair longest;
    QByteArray announce;
    const quint32 limit = HX::KioskSocketUtil::kMaxFrameLength;
    announce.append(char(limit >> 24)).append(char(limit >> 16)).append(char(limit >> 8)).append(char(limit));
    ASSERT_TRUE(longest.deliver(announce + "{"));
    // True here means merely incomplete: a length equal to the limit passes the check, and the one
    // byte of text leaves the frame waiting.
    EXPECT_TRUE(HX::KioskSocketUtil::readMessages(longest.near(), got.handler()));
}

// The portal connection's own handling: unreadable and too long frames told to it in place of
// the FATAL lines, and the reading stopped after the frame it asks to stop at.
TEST(KioskSocketUtilRead, TheCallerTakesUnreadableFramesAndStopsWhereItAsks)
{
    hxtest::LogFile log;
    LoopbackPair pair;
    ASSERT_TRUE(pair.deliver(frame("{") + frame(kStatusReq) + frame(kVerifyReq) + frame(kInstallReq)));
    Collected got;
    QList<int> unreadable;
    HX::KioskSocketUtil::ReadHandlers handlers;
    handlers.message = got.handler();
    handlers.unreadable = [&](int status) { unreadable.append(status); };
    // Only converted messages count here. The unreadable first frame leaves the size at 0, so
    // reading goes on; the status request makes it 1 and reading ends there, with two whole frames
    // behind it.
    handlers.stop = [&] { return got.messages.size() == 1; };
    // Stopping on request still returns true; false is kept for a connection to be given up.
    EXPECT_TRUE(HX::KioskSocketUtil::readMessages(pair.near(), handlers));
    EXPECT_EQ(unreadable, QList<int>{2});
    ASSERT_EQ(got.messages.size(), 1);
    EXPECT_EQ(got.messages[0].msgtype(), gpb_kiosk::clientStatusReq);
    EXPECT_EQ(pair.near().bytesAvailable(), frame(kVerifyReq).size() + frame(kInstallReq).size()) << "left buffered";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();

    LoopbackPair longer;
    // The prefix 00 10 00 00 announces 0x100000, that is 1048576 bytes, far above the limit of
    // 1024 passed to the read below.
    ASSERT_TRUE(longer.deliver(QByteArray::fromHex("00100000") + "{"));
    QList<quint32> announced;
    // got still holds one message, so the old condition would be true from the start. Clearing it
    // also shows that a read works without a stop handler.
    handlers.stop = {};
    handlers.tooLong = [&](quint32 length) { announced.append(length); };
    EXPECT_FALSE(HX::KioskSocketUtil::readMessages(longer.near(), handlers, 1024));
    EXPECT_EQ(announced, QList<quint32>{0x100000});
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
}

// Takes exactly one frame from the far end, so calls line up with sends one to one; call it only
// after a send has succeeded, or it waits in vain for the prefix. Text that does not parse gives
// an empty object, which the callers' comparisons then reject.
QJsonObject written(LoopbackPair& pair)
{
    const QByteArray prefix = pair.receive(4);
    // The casts to uchar come first because char may be signed: a byte of 0x80 or more would turn
    // negative and set all the higher bits. For example, the bytes 00 00 01 2C give 256 + 44 =
    // 300.
    const quint32 n = (quint32(uchar(prefix[0])) << 24) | (quint32(uchar(prefix[1])) << 16)
        | (quint32(uchar(prefix[2])) << 8) | quint32(uchar(prefix[3]));
    const QByteArray text = pair.receive(n);
    EXPECT_EQ(text.size(), qsizetype(n));
    EXPECT_TRUE(text.contains('\n')) << "indented: " << text.toStdString();
    return QJsonDocument::fromJson(text).object();
}

TEST(KioskSocketUtilWrite, EachBodyTravelsInItsOwnEnvelope)
{
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok());
    QTcpSocket& socket = pair.near();

    gpb_kiosk::ControllerState state;
    state.set_status_text("Running");
    state.add_fileset()->set_fileset_revision_id(5);
    gpb_kiosk::StartTvSessionRequest tv;
    tv.set_url("https://support.example/s/1");
    gpb_kiosk::GetUserNotificationsResp notifications;
    notifications.set_requestid(3);
    gpb_kiosk::ClientStatusResp status;
    status.set_requestid(4);
    status.set_clientstatusjson("{}");
    gpb_kiosk::VerifyResp verify;
    verify.set_requestid(5);
    gpb_kiosk::HttpGetResp http;
    http.set_requestid(6);
    http.set_body("{\"a\":1}");

    // The type's name and the body's key are kept apart because they can differ:
    // startTvSessionRequest carries its body under startTvSessionReq.
    struct Case {
        const char* msgType;
        const char* body;
        // Every body has its own C++ type, so each call is wrapped to fit one table. The lambdas
        // refer to the socket and messages above and run only in the loop.
        std::function<bool()> send;
    };
    const Case cases[] = {
        {"controllerState", "controllerState", [&] { return HX::KioskSocketUtil::sendMessage(socket, state); }},
        {"geoLocationReq", "geoLocationReq",
         [&] { return HX::KioskSocketUtil::sendMessage(socket, gpb_kiosk::GeoLocationReq()); }},
        {"startTvSessionRequest", "startTvSessionReq", [&] { return HX::KioskSocketUtil::sendMessage(socket, tv); }},
        {"getUserNotificationsResp", "getUserNotificationsResp",
         [&] { return HX::KioskSocketUtil::sendMessage(socket, notifications); }},
        {"newUserNotifications", "newUserNotifications",
         [&] { return HX::KioskSocketUtil::sendMessage(socket, gpb_kiosk::NewUserNotifications()); }},
        {"clientStatusResp", "clientStatusResp", [&] { return HX::KioskSocketUtil::sendMessage(socket, status); }},
        {"verifyResp", "verifyResp", [&] { return HX::KioskSocketUtil::sendMessage(socket, verify); }},
        {"httpGetResp", "httpGetResp", [&] { return HX::KioskSocketUtil::sendMessage(socket, http); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msgType);
        ASSERT_TRUE(c.send());
        // Each envelope is read before the next is sent, so a wrong one is reported under its own
        // type's trace.
        const QJsonObject envelope = written(pair);
        EXPECT_EQ(envelope.value("msgType").toString(), QString::fromLatin1(c.msgType));
        QStringList expected{QString::fromLatin1(c.body), "msgType"};
        // QJsonObject::keys() comes back sorted, so the expected names must be too:
        // controllerState goes before msgType, but verifyResp after it.
        expected.sort();
        EXPECT_EQ(envelope.keys(), expected) << "exactly the body of its type";
        // This holds for bodies with nothing set as well: geoLocationReq is sent as an empty
        // object, not left out.
        EXPECT_TRUE(envelope.value(QString::fromLatin1(c.body)).isObject());
    }
}

TEST(KioskSocketUtilWrite, JsonNamesEnumNamesAndNothingUnset)
{
    LoopbackPair pair;
    gpb_kiosk::ControllerState state;
    gpb_kiosk::KioskFileset* fileset = state.add_fileset();
    fileset->set_fileset_revision_id(77);
    fileset->set_status(gpb_kiosk::KioskFileset::INSTALLED);
    // The value is well within what a JSON number holds exactly (2^53), yet it is expected as
    // text: the field's 64-bit type decides the form, not its size.
    state.set_soft_reboot_deadline(1700000000123LL);
    ASSERT_TRUE(HX::KioskSocketUtil::sendMessage(pair.near(), state));
    const QJsonObject body = written(pair).value("controllerState").toObject();
    // Only the two fields set above may appear; a field such as status_text, left unset, must not
    // show up with a default value.
    EXPECT_EQ(body.keys(), (QStringList{"fileset", "softRebootDeadline"}));
    EXPECT_EQ(body.value("softRebootDeadline"), QJsonValue("1700000000123")) << "64-bit numbers as text";
    const QJsonObject entry = body.value("fileset").toArray().at(0).toObject();
    // toInt() gives 0 for a JSON string, so getting 77 also shows that the revision id is written
    // as a number, unlike the deadline.
    EXPECT_EQ(entry.value("filesetRevisionId").toInt(), 77);
    EXPECT_EQ(entry.value("status").toString(), "INSTALLED");

    ASSERT_TRUE(HX::KioskSocketUtil::sendMessage(pair.near(), gpb_kiosk::NewUserNotifications()));
    const QJsonObject empty = written(pair);
    EXPECT_EQ(empty.value("msgType").toString(), "newUserNotifications");
    EXPECT_EQ(empty.value("newUserNotifications").toObject(), QJsonObject());
}

TEST(KioskSocketUtilWrite, AClosedConnectionFailsWithItsLine)
{
    hxtest::LogFile log;
    LoopbackPair pair;
    // abort() closes the near socket at once, so the send fails on its own side and does not
    // depend on when the far end notices.
    pair.near().abort();
    gpb_kiosk::VerifyResp verify;
    // With the required id set, the closed connection is the only reason left for the send to
    // fail.
    verify.set_requestid(1);
    EXPECT_FALSE(HX::KioskSocketUtil::sendMessage(pair.near(), verify));
    // The line names the type by its number, 19 for this VerifyResp. The match ends at "error=",
    // so the wording of the socket's error is left open.
    const QStringList lines = log.containing("KioskSocketUtil: Failed to write message: msgType=19, error=");
    EXPECT_EQ(lines.size(), 1) << log.messages().join('\n').toStdString();
    // A body lacking a required field is never written either.
    LoopbackPair open;
    // This connection is open, so the refusal can only come from the missing requestid.
    EXPECT_FALSE(HX::KioskSocketUtil::sendMessage(open.near(), gpb_kiosk::VerifyResp()));
}

} // namespace
