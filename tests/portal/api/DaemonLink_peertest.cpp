// The portal's end of the daemon link against the fake daemon (python protobuf's json_format on
// the other side): frames however the daemon cuts them, broken frames, impossible lengths, a
// dropped connection, and the JSON names of every message the portal writes.
#include "portal/src/api/HxcldKioskMessageTransformer.h"
#include "portal/src/api/KioskFrameWriter.h"
#include "portal/src/api/desktop/MsgWrapper.h"

#include "support/FakeDaemon.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtEndian>

namespace {

using portaltest::waitUntil;

// The portal's side of one connection: a real socket with the portal's own stream reader on it,
// which sorts what arrives into messages, errors and a count of closes. The handlers capture this,
// so the object has to stay where it was built; the fixture holds it by pointer.
class PortalEnd {
public:
    explicit PortalEnd(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // Blocks for up to ten seconds. The result is only kept here, because a constructor cannot
        // use the fatal assertions; SetUp checks it.
        connected = socket.waitForConnected(10000);
        stream = HxcldKioskMessageTransformer().bind(&socket);
        QObject::connect(stream, &HxcldKioskMessageStream::message, [this](const QJsonObject& o) { messages.append(o); });
        QObject::connect(stream, &HxcldKioskMessageStream::error, [this](const QString& e) { errors.append(e); });
        QObject::connect(stream, &HxcldKioskMessageStream::closed, [this] { ++closed; });
    }

    // Writes with the portal's own frame writer, so these tests cover the bytes it really sends.
    // The flush hands them to the system at once rather than at the next turn of the event loop.
    bool send(const MsgWrapper& wrapper)
    {
        const bool written = KioskFrameWriter::write(socket, wrapper);
        socket.flush();
        return written;
    }

    QTcpSocket socket;
    HxcldKioskMessageStream* stream = nullptr;
    bool connected = false;
    QList<QJsonObject> messages;
    QStringList errors;
    // A count and not a flag, so that a test can tell one close from a close reported twice.
    int closed = 0;
};

// Uses the portal's framing for bytes that the daemon side sends raw. A test can then join frames
// or cut them at an exact byte, which sending a whole message does not allow.
QByteArray frame(const QByteArray& payload)
{
    return KioskFrameWriter::frame(payload);
}

// Gives each test its own daemon and one open connection to it. The daemon is declared first, so
// the portal's end is destroyed before it.
class DaemonLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        portal = std::make_unique<PortalEnd>(daemon.port());
        ASSERT_TRUE(portal->connected);
        // A client's connect can succeed before the server has accepted, so the daemon's own
        // report is awaited before a test lets it send.
        ASSERT_FALSE(daemon.waitForEvent("connected").isEmpty());
    }

    QJsonObject fixtureMessage()
    {
        return QJsonDocument::fromJson(portaltest::readFile(portaltest::testdata("controller_state.json"))).object();
    }

    portaltest::FakeDaemon daemon;
    std::unique_ptr<PortalEnd> portal;
};

TEST_F(DaemonLink, StateCutIntoSmallChunksArrivesWhole)
{
    // The four one-byte chunks bring the four-byte length prefix one byte at a time. The next ones
    // end at bytes 6, 9 and 16, inside the body, so the reader has to keep both a partial length
    // and a partial body between reads.
    const QJsonObject done = daemon.send(fixtureMessage(), {1, 1, 1, 1, 2, 3, 7, 64, 512});
    ASSERT_TRUE(done.value("sent").toBool()) << done.value("error").toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !portal->messages.isEmpty(); }));
    // What the daemon's JSON mapping writes (quoted 64-bit values, enums by name) reads as sent.
    const MsgWrapper wrapper = MsgWrapper::fromJson(portal->messages[0]);
    ASSERT_TRUE(wrapper.controllerState);
    EXPECT_EQ(wrapper.controllerState->fileset.size(), 2);
    EXPECT_EQ(wrapper.controllerState->rebootStatus.forcedRebootDeadline, RebootStatus::kNoDeadline);
    // The size is above 4294967295, so it would come out changed if it passed through a 32-bit
    // integer on the way.
    EXPECT_EQ(wrapper.controllerState->fileset[0].kioskInfo.size->value, 123456789012LL);
    EXPECT_TRUE(portal->errors.isEmpty());
}

TEST_F(DaemonLink, JoinedFramesAndAFrameCutAfterTwoBytes)
{
    const QByteArray a = R"({"msgType": "verifyResp"})";
    const QByteArray b = R"({"msgType": "newUserNotifications", "newUserNotifications": {}})";
    // The body is JSON text inside a JSON string, so it is parsed a second time to reach the value
    // 1 of a.
    const QByteArray c = R"({"msgType": "httpGetResp", "httpGetResp": {"requestId": 4, "body": "{\"a\": 1}"}})";
    const QByteArray all = frame(a) + frame(b) + frame(c);
    // Two whole frames plus two of the four length bytes of the third. One read can thus yield two
    // messages and leave half a length behind.
    const int firstChunk = int(frame(a).size() + frame(b).size() + 2);
    daemon.sendRaw(all.left(firstChunk));
    ASSERT_TRUE(waitUntil([&] { return portal->messages.size() == 2; }));
    daemon.sendRaw(all.mid(firstChunk));
    ASSERT_TRUE(waitUntil([&] { return portal->messages.size() == 3; }));
    EXPECT_EQ(MsgWrapper::fromJson(portal->messages[2]).httpGetResp->body.value("a").toInt(), 1);
}

TEST_F(DaemonLink, FrameThatDoesNotParseIsReportedAndSkipped)
{
    // The first payload is broken JSON of 12 bytes, but its length prefix is right. The reader
    // therefore still knows where the next frame begins and can go on.
    daemon.sendRaw(frame("{\"msgType\": ") + frame(R"({"msgType": "verifyResp"})"));
    ASSERT_TRUE(waitUntil([&] { return portal->messages.size() == 1; }));
    // No wait is needed: the broken frame lies ahead of the good one in the stream, so its error
    // was reported before the message arrived.
    ASSERT_EQ(portal->errors.size(), 1);
    EXPECT_TRUE(portal->errors[0].startsWith("InvalidMessage: Failed to parse message body: "));
}

TEST_F(DaemonLink, ImpossibleLengthRefusedAtOnce)
{
    QByteArray header(4, Qt::Uninitialized);
    // 0x7ffffff0 is 2147483632, the number expected in the error text. It still fits a signed
    // 32-bit integer, so the refusal has to come from a range check and not from a negative
    // length.
    qToBigEndian<quint32>(0x7ffffff0u, header.data());
    // Only the header and a few bytes arrive: the refusal cannot be waiting for 2 GB.
    daemon.sendRaw(header + "{\"msgType\"");
    ASSERT_TRUE(waitUntil([&] { return !portal->errors.isEmpty(); }));
    EXPECT_TRUE(portal->errors[0].startsWith("InvalidMessage: Frame length 2147483632 is out of range"));
    // A well-formed message sent after the refusal. The daemon confirms that it went out, so its
    // absence below is due to the reader.
    const QJsonObject done = daemon.send(QJsonObject{{"msgType", "verifyResp"}});
    ASSERT_TRUE(done.value("sent").toBool());
    // Framing is lost: nothing more is taken from this connection, up to its end.
    daemon.drop();
    // The close comes after everything the daemon sent, so only now does an empty message list
    // prove that the later frame was ignored and not merely late.
    ASSERT_TRUE(waitUntil([&] { return portal->closed == 1; }));
    EXPECT_TRUE(portal->messages.isEmpty());
    EXPECT_EQ(portal->errors.size(), 1);
}

TEST_F(DaemonLink, DroppedInsideAFrameEndsTheStream)
{
    // The second frame is cut to 12 bytes, its four length bytes and eight of the payload. The
    // reader is left waiting for the rest when the connection ends.
    daemon.sendRaw(frame(R"({"msgType": "verifyResp"})") + frame(R"({"msgType": "verifyResp", "pad": "xxxxxxxx"})").left(12));
    ASSERT_TRUE(waitUntil([&] { return portal->messages.size() == 1; }));
    daemon.drop();
    // An unfinished frame at the end yields neither a message nor an error, only the close.
    ASSERT_TRUE(waitUntil([&] { return portal->closed == 1; }));
    EXPECT_EQ(portal->messages.size(), 1);
    EXPECT_TRUE(portal->errors.isEmpty());
}

TEST_F(DaemonLink, RequestAnsweredByTheDaemon)
{
    // The answer leaves requestId null. The check for 31 below relies on the fake putting in the
    // id of the request it answers.
    daemon.answer("clientStatusReq",
                  QJsonObject{{"msgType", "clientStatusResp"},
                              {"clientStatusResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                               {"clientStatusJson", R"({"clientName": "mac-7"})"}}}});
    MsgWrapper request;
    request.msgType = MsgType::clientStatusReq;
    request.clientStatusReq = ClientStatusRequest{31};
    ASSERT_TRUE(portal->send(request));
    ASSERT_TRUE(waitUntil([&] { return !portal->messages.isEmpty(); }));
    const MsgWrapper answer = MsgWrapper::fromJson(portal->messages[0]);
    ASSERT_TRUE(answer.clientStatusResp);
    EXPECT_EQ(answer.clientStatusResp->requestId, 31);
    EXPECT_EQ(answer.clientStatusResp->clientStatus.value("clientName").toString(), "mac-7");
}

// Every message the portal writes, as the daemon's JSON reader sees it.
TEST_F(DaemonLink, EveryPortalMessageUsesTheSchemasNames)
{
    // The optional is dereferenced unchecked, so the fixture file must hold a controllerState with
    // at least one fileset.
    const ControllerState state = *MsgWrapper::fromJson(fixtureMessage()).controllerState;
    const KioskFileset fileset = state.fileset[0];

    struct Row {
        MsgWrapper wrapper;
        QString type;
        // Empty for a message that consists of its type alone, as verifyReq does; the body checks
        // are then skipped.
        QString bodyKey;
        QString nameForm;   // how the body's keys are written
    };
    // The type and the body are separate fields of the wrapper, so each row sets both. The setter
    // is a generic parameter because every lambda has its own type.
    auto make = [](MsgType type, auto setter) {
        MsgWrapper w;
        w.msgType = type;
        setter(w);
        return w;
    };
    // The order matters: the value checks after the loop pick rows 0, 8 and 1 by index.
    const QList<Row> rows{
        {make(MsgType::filesetReq, [](MsgWrapper& w) { w.filesetReq = FilesetRequest{"anna", true}; }), "filesetReq",
         "filesetReq", "proto"},
        {make(MsgType::installReq, [&](MsgWrapper& w) { w.installReq = InstallRequest{{{fileset}}}; }), "installReq",
         "installReq", "json"},
        {make(MsgType::uninstallReq, [&](MsgWrapper& w) { w.uninstallReq = UninstallRequest{{{fileset}}}; }),
         "uninstallReq", "uninstallReq", "json"},
        {make(MsgType::reinstallReq, [&](MsgWrapper& w) { w.reinstallReq = ReinstallRequest{{state.fileset}}; }),
         "reinstallReq", "reinstallReq", "json"},
        {make(MsgType::getUserNotificationsReq,
              [](MsgWrapper& w) { w.getUserNotificationsReq = GetUserNotificationsRequest{5, "anna"}; }),
         "getUserNotificationsReq", "getUserNotificationsReq", "json"},
        {make(MsgType::ackUserNotificationReq,
              [](MsgWrapper& w) { w.ackUserNotificationReq = AckUserNotificationRequest{"anna", 9}; }),
         "ackUserNotificationReq", "ackUserNotificationReq", "json"},
        {make(MsgType::clientStatusReq, [](MsgWrapper& w) { w.clientStatusReq = ClientStatusRequest{6}; }),
         "clientStatusReq", "clientStatusReq", "json"},
        {make(MsgType::httpGetReq, [](MsgWrapper& w) { w.httpGetReq = HttpGetRequest{7, "get_users_to_invite"}; }),
         "httpGetReq", "httpGetReq", "json"},
        {make(MsgType::geoLocationResp,
              [](MsgWrapper& w) {
                  w.geoLocationResp = GeolocationResponse{GeolocationError::noError, 47.5, 8.5, 400.0, 1700000000123LL, 5.0, std::nullopt};
              }),
         "geoLocationResp", "geoLocationResp", "json"},
        {make(MsgType::verifyReq, [](MsgWrapper&) {}), "verifyReq", QString(), "json"},
    };

    // Each message is read back before the next is sent, so what the daemon reports belongs to the
    // current row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type.toStdString());
        ASSERT_TRUE(portal->send(row.wrapper));
        const QJsonObject got = daemon.waitForReceived();
        ASSERT_FALSE(got.isEmpty());
        ASSERT_FALSE(got.contains("error")) << got.value("error").toString().toStdString() << "\n"
                                            << got.value("text").toString().toStdString();
        EXPECT_EQ(got.value("msgType").toString(), row.type);
        EXPECT_TRUE(got.value("missing").toArray().isEmpty()) << QJsonDocument(got.value("missing").toArray()).toJson().toStdString();
        const QJsonArray names = got.value("names").toArray();
        // The type gives one name and a body adds at least its own key. Without this minimum the
        // loop below would pass on an empty list.
        EXPECT_GE(names.size(), row.bodyKey.isEmpty() ? 1 : 2);
        for (const QJsonValue& entry : names) {
            const QString path = entry.toArray().at(0).toString();
            const QString form = entry.toArray().at(1).toString();
            // The trailing dot keeps the body's own key out. For filesetReq the key itself must
            // have the json form, while filesetReq.logged_in_user_name must have the proto form.
            const bool inBody = !row.bodyKey.isEmpty() && path.startsWith(row.bodyKey + ".");
            EXPECT_EQ(form, inBody ? row.nameForm : QString("json")) << path.toStdString();
        }
        const QJsonObject message = got.value("message").toObject();
        if (!row.bodyKey.isEmpty()) {
            EXPECT_TRUE(message.contains(row.bodyKey));
        }
    }

    // Values as the daemon reads them.
    portal->send(rows[0].wrapper);
    QJsonObject req = daemon.waitForReceived().value("message").toObject().value("filesetReq").toObject();
    EXPECT_EQ(req.value("logged_in_user_name").toString(), "anna");
    EXPECT_EQ(req.value("has_logged_out").toBool(), true);
    portal->send(rows[8].wrapper);
    req = daemon.waitForReceived().value("message").toObject().value("geoLocationResp").toObject();
    EXPECT_EQ(req.value("error").toString(), "geoLocationNoError");
    EXPECT_EQ(req.value("timestamp").toString(), "1700000000123");
    EXPECT_EQ(req.value("latitude").toDouble(), 47.5);
    EXPECT_FALSE(req.contains("verticalAccuracy"));
    portal->send(rows[1].wrapper);
    req = daemon.waitForReceived().value("message").toObject().value("installReq").toObject();
    // These keys are in snake case although the portal wrote installReq in the json form: they are
    // the daemon's names, after it has read the message.
    const QJsonObject sent = req.value("filesets").toArray().at(0).toObject();
    EXPECT_EQ(sent.value("fileset_revision_id").toInt(), 4711);
    // Protobuf's JSON mapping writes 64-bit integers as strings, hence the quoted deadline and
    // size beside the plain number of the revision id.
    EXPECT_EQ(sent.value("reboot_deadline_date").toString(), "1700003600");
    EXPECT_EQ(sent.value("kiosk_info").toObject().value("size").toObject().value("value").toString(), "123456789012");
}

} // namespace
