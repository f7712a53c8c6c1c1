// Edit locks: taken, nested, released and refused through a recording HTTPS server standing in
// for the web service, and followed on the message bus (nats-server, the server-side actor
// publishing the operations the server announces), with the list read when the service comes
// online.

#include "admin/web/RestrictionManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/http/DjangoService.h"
#include "core/messaging/nats/MessagingController.h"
#include "support/BusActor.h"
#include "support/BusPeers.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A GET here reads the list and a POST creates an operation. The release is a DELETE on this path
// followed by the operation's id and a slash.
const QByteArray kOperations = "/restrictions/operations/";

// Covers the side of the locks that goes through the web service: the managers in these tests get
// no bus controller. The service is a singleton shared by the process, so each test points it at
// its own server.
class EditLocksWeb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HX::DjangoService* service = HX::HXSingleton<HX::DjangoService>::instance();
        service->setHost(QStringLiteral("localhost"));
        service->setPort(server.port());
    }

    // The body is appended only when there is one, so a DELETE or GET reads as method and target
    // without a trailing space.
    QList<QByteArray> calls() const
    {
        QList<QByteArray> list;
        for (const hxtest::RecordedRequest& r : server.requests())
            list.append(r.method + " " + r.target + (r.body.isEmpty() ? QByteArray() : " " + r.body));
        return list;
    }

    hxtest::RecordingHttpsServer server;
};

// With bodyContains set, the answer serves only requests whose body holds that text, which lets
// one path accept one resource and refuse another.
hxtest::ScriptedAnswer answer(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body,
                              const QByteArray& bodyContains = QByteArray())
{
    hxtest::ScriptedAnswer a = hxtest::ScriptedAnswer::json(method, path, status, body);
    a.bodyContains = bodyContains;
    return a;
}

// A null user id leaves the owner out altogether, while 0 writes an owner with the id 0. The id is
// a QJsonValue so that tests can also send it as text. Watchers are numbered from 100: two of them
// are users 100 and 101.
QByteArray operation(const char* resource, const QJsonValue& userId, const char* session, int watchers = 0)
{
    QJsonObject op{{"resource", resource}};
    if (!userId.isNull())
        op.insert("owner", QJsonObject{{"user_id", userId}, {"session_key_hash", session}});
    QJsonArray list;
    for (int i = 0; i < watchers; ++i)
        list.append(QJsonObject{{"user_id", 100 + i}});
    op.insert("watchers", list);
    return QJsonDocument(op).toJson(QJsonDocument::Compact);
}

std::string joined(const QList<QByteArray>& list)
{
    return list.join('\n').toStdString();
}

} // namespace

TEST_F(EditLocksWeb, NestedUsesReachTheServerOnceAndTheLastStopDeletesTheOperation)
{
    // The manager has to remember the id from this reply, because the DELETE target is built from
    // it.
    server.addAnswer(answer("POST", kOperations, 201, R"({"id":77})"));
    server.addAnswer(answer("DELETE", kOperations + "77/", 204, ""));
    RestrictionManager manager(false, nullptr);
    const ObjectKey device(ObjectKey::Device, 12);
    EXPECT_TRUE(manager.startOperation(device));
    EXPECT_TRUE(manager.startOperation(device)); // a second use: nothing sent
    EXPECT_EQ(manager.startedCount(device), 2);
    // The count goes from 2 to 1. The caller is told of success although nothing was sent: the
    // POST is still the only request.
    EXPECT_TRUE(manager.stopOperation(device));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(manager.stopOperation(device));
    EXPECT_EQ(manager.startedCount(device), 0);

    // A virtual object is sent under a bare name, "model_revert", without the colon and id that
    // "device:12" has.
    const ObjectKey revert(ObjectKey::Virtual, virtualObjectId(-8));
    // The old POST answer matches the same path, so it has to go before the one with id 5 can take
    // effect.
    server.clearAnswers();
    server.addAnswer(answer("POST", kOperations, 201, R"({"id":5})"));
    server.addAnswer(answer("DELETE", kOperations + "5/", 204, ""));
    EXPECT_TRUE(manager.startOperation(revert));
    EXPECT_TRUE(manager.stopOperation(revert));
    EXPECT_EQ(joined(calls()), "POST /restrictions/operations/ {\"action\":\"edit\",\"resource\":\"device:12\"}\n"
                               "DELETE /restrictions/operations/77/\n"
                               "POST /restrictions/operations/ {\"action\":\"edit\",\"resource\":\"model_revert\"}\n"
                               "DELETE /restrictions/operations/5/");
    for (const hxtest::RecordedRequest& r : server.requests())
        EXPECT_FALSE(r.hasHeader("HXAdminId"));
}

TEST_F(EditLocksWeb, RefusedStartsLeaveNothingAndRefusedStopsAreReportedAsFailures)
{
    hxtest::LogFile log;
    // The answer for fileset:3 is added before the general one, which would match its POST as
    // well.
    server.addAnswer(answer("POST", kOperations, 409, R"({"detail":"locked by someone else"})", "fileset:3"));
    server.addAnswer(answer("POST", kOperations, 201, R"({"id":9})"));
    server.addAnswer(answer("DELETE", kOperations + "9/", 500, R"({"detail":"database gone"})"));
    RestrictionManager manager(false, nullptr);
    const ObjectKey fileset(ObjectKey::Fileset, 3);
    EXPECT_FALSE(manager.startOperation(fileset));
    // A refused start is not counted, so the caller has no stop to make for it.
    EXPECT_EQ(manager.startedCount(fileset), 0);
    ASSERT_EQ(log.containing("Error starting operation").size(), 1);
    EXPECT_TRUE(log.containing("Error starting operation").first().contains("locked by someone else"));

    // The next start asks the server again.
    const ObjectKey other(ObjectKey::Deployment, 4);
    EXPECT_TRUE(manager.startOperation(other));
    // A stop the server refuses is no release.
    EXPECT_FALSE(manager.stopOperation(other));
    // The log line takes the text from the "detail" of the reply's JSON body.
    EXPECT_EQ(log.containing("FATAL Error stopping operation database gone").size(), 1);

    // A stop without a start.
    EXPECT_FALSE(manager.stopOperation(ObjectKey(ObjectKey::Report, 21)));
    EXPECT_EQ(log.containing("FATAL stopOperation failed on key report 21, because it had not been locked before").size(), 1);
    // Three requests: the refused start, the accepted one and the refused stop. The stop without a
    // start is turned down locally and never reaches the server.
    EXPECT_EQ(server.requests().size(), 3);
}

// The server keeps a lock whose release it refused: so does this side, and the next stop asks
// again instead of finding nothing to stop.
TEST_F(EditLocksWeb, ALockIsForgottenOnlyOnceTheServerHasReleasedIt)
{
    hxtest::LogFile log;
    server.addAnswer(answer("POST", kOperations, 201, R"({"id":31})"));
    server.addAnswer(answer("DELETE", kOperations + "31/", 409, R"({"detail":"try later"})"));
    RestrictionManager manager(false, nullptr);
    const ObjectKey fileset(ObjectKey::Fileset, 8);
    ASSERT_TRUE(manager.startOperation(fileset));
    // The count may only drop once the server agrees. If it dropped here, id 31 would be lost and
    // the next stop could not name the operation to delete.
    EXPECT_FALSE(manager.stopOperation(fileset));
    EXPECT_EQ(manager.startedCount(fileset), 1) << "the server still holds it";

    // The refusing answer is replaced by an accepting one for the same id, since both match the
    // same request.
    server.clearAnswers();
    server.addAnswer(answer("DELETE", kOperations + "31/", 204, ""));
    EXPECT_TRUE(manager.stopOperation(fileset));
    EXPECT_EQ(manager.startedCount(fileset), 0);
    EXPECT_TRUE(log.containing("had not been locked before").isEmpty());
    EXPECT_EQ(joined(calls()), "POST /restrictions/operations/ {\"action\":\"edit\",\"resource\":\"fileset:8\"}\n"
                               "DELETE /restrictions/operations/31/\n"
                               "DELETE /restrictions/operations/31/");

    // Released: a further stop has nothing left to stop.
    EXPECT_FALSE(manager.stopOperation(fileset));
    EXPECT_EQ(log.containing("had not been locked before").size(), 1);
    // Still the POST and the two DELETE requests: the further stop is answered from the manager's
    // own count.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(EditLocksWeb, TheListReadWhenTheServiceComesOnlineFillsWhatTheBusHasNotSaid)
{
    // Three cases in one list: device:12 contradicts what the bus has said, fileset:3 is new, and
    // the third resource cannot be read as a key.
    const QByteArray list = "{\"results\":[" + operation("device:12", 7, "s1") + "," + operation("fileset:3", 8, "s2")
        + "," + operation("nonsense", 9, "s3") + "]}";
    server.addAnswer(answer("GET", kOperations, 200, list));
    RestrictionManager manager(true, nullptr);
    // Known from the bus before: kept as the bus said.
    manager.updateRunningOperation(RestrictionOperation(QJsonDocument::fromJson(operation("device:12", 0, "", 1)).object()));
    // Created after the entry from the bus, so that only changes caused by the list are counted.
    QSignalSpy changed(&manager, &RestrictionManager::operationChanged);
    HX::DjangoService* service = HX::HXSingleton<HX::DjangoService>::instance();
    // Going offline first makes the next signal a real change to online. The single GET below
    // shows that only one of the two signals reads the list.
    Q_EMIT service->serviceStatusChanged(false, hx_rest_server::HealthCheck());
    Q_EMIT service->serviceStatusChanged(true, hx_rest_server::HealthCheck());
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(joined(calls()), "GET /restrictions/operations/");
    EXPECT_TRUE(manager.isObjectKeyLocked(ObjectKey(ObjectKey::Fileset, 3)));
    // The list names user 7 as the owner, but the entry from the bus, with owner 0 and one
    // watcher, stays in force.
    EXPECT_FALSE(manager.isObjectKeyLocked(ObjectKey(ObjectKey::Device, 12)));
    EXPECT_TRUE(manager.operation(ObjectKey()).isEmpty()); // the unparsable resource is skipped
    // Only fileset:3 went from unlocked to locked. The kept entry and the skipped one emit
    // nothing.
    EXPECT_EQ(changed.count(), 1);
}

namespace {

// Locks as they arrive over the bus: the actor publishes through a nats-server of its own for each
// test, and the manager hears it through the controller.
class EditLocksBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peers.ok()) << peers.error().toStdString();
        server = peers.startServer("server");
        ASSERT_TRUE(server) << peers.error().toStdString();
        actor = std::make_unique<hxtest::BusActor>(peers.actorFiles(server->port()));
        ASSERT_TRUE(actor->started()) << actor->error().toStdString();
        // The timings are set before the connection is configured, so that they already apply to
        // the first attempt. The check right after relies on the connection being up when
        // configureClientConnection() returns.
        msg::nats::MessagingController::Timings t;
        t.connectTimeout = std::chrono::milliseconds(2000);
        t.initialReconnectDelay = std::chrono::milliseconds(100);
        t.maxReconnectDelay = std::chrono::milliseconds(400);
        controller.setTimings(t);
        controller.configureClientConnection(peers.configuration({server->port()}));
        ASSERT_TRUE(controller.isUp());
    }

    // The server announces an operation; returns once the manager has handled it: a marker
    // that only has a watcher (stored, never locked, nothing emitted) follows on the same
    // subject, and deliveries of one subscription keep their order.
    void announce(RestrictionManager& manager, const char* subject, const QByteArray& payload)
    {
        // The number rises with each call, so the wait below is for a key not stored before. A
        // repeated marker would be found at once and end the wait too early.
        const QByteArray marker = "workflow:" + QByteArray::number(++markers);
        // The marker goes out second, so finding it means the payload has been handled. It needs
        // its one watcher, because an entry with neither owner nor watchers is not kept.
        for (const QByteArray& p : {payload, operation(marker.constData(), QJsonValue(), "", 1)})
            ASSERT_EQ(actor->call({{"cmd", "publish"}, {"subject", subject}, {"payload", QString::fromUtf8(p)}})
                          .value("event"),
                      "done");
        const ObjectKey key = ObjectKey::fromRestrictionResource(QString::fromLatin1(marker));
        // processUntil() lets the deliveries be handled while it waits. An ASSERT that fails in
        // here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(hxtest::processUntil([&] { return !manager.operation(key).isEmpty(); }));
    }

    // Members are destroyed in reverse order, so the controller and the actor go before the server
    // they are connected to, and the peers last.
    hxtest::BusPeers peers;
    std::unique_ptr<hxtest::Peer> server;
    std::unique_ptr<hxtest::BusActor> actor;
    msg::nats::MessagingController controller;
    int markers = 0;
};

} // namespace

TEST_F(EditLocksBus, AnnouncedOperationsLockUnlockAndLeaveTheMirror)
{
    RestrictionManager manager(false, &controller);
    // The subscription has to have reached the server before the actor publishes: a plain NATS
    // message is not kept for later subscribers, and announce() would wait in vain.
    hxtest::syncWithServer(controller);
    QSignalSpy changed(&manager, &RestrictionManager::operationChanged);
    const ObjectKey device(ObjectKey::Device, 12);

    announce(manager, "restrictions.operation_started", operation("device:12", 7, "other"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(manager.isObjectKeyLocked(device));
    // The argument is the asking session: a lock held by "other" holds back "mine" but not "other"
    // itself.
    EXPECT_TRUE(manager.hasActiveLocksBlockingModelUpdate("mine"));
    EXPECT_FALSE(manager.hasActiveLocksBlockingModelUpdate("other"));

    announce(manager, "restrictions.operation_started", operation("device:12", 7, "other"));
    // Lost to another owner: still locked, nothing emitted. Owner as decimal text counts.
    announce(manager, "restrictions.operation_started", operation("device:12", "15", "third"));
    // The signal follows the locked state, not the owner. Whoever shows the owner has to read it
    // from operation(), as the next check does, since a handover is not announced.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager.operation(device).get_owner().get_user_id(), 15u);

    // Released while two administrators watch: kept, unlocked.
    announce(manager, "restrictions.operation_stopped", operation("device:12", 0, "", 2));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(manager.isObjectKeyLocked(device));
    EXPECT_FALSE(manager.operation(device).isEmpty());

    // Nobody left: the entry goes.
    announce(manager, "restrictions.operation_stopped", operation("device:12", 0, ""));
    EXPECT_TRUE(manager.operation(device).isEmpty());
    // The entry was unlocked already, so dropping it changes no locked state and emits nothing.
    EXPECT_EQ(changed.count(), 2);

    // A lock on a report holds nothing back; one on the model revert does; a payload that is
    // no JSON object changes nothing.
    announce(manager, "restrictions.operation_started", operation("report:3", 4, "other"));
    EXPECT_FALSE(manager.hasActiveLocksBlockingModelUpdate("mine"));
    // "abc" is no number, so no owner results and the revert stays unlocked. The same resource
    // with user 4 locks it right after.
    announce(manager, "restrictions.operation_started", operation("model_revert", "abc", "other"));
    EXPECT_FALSE(manager.isObjectKeyLocked(ObjectKey(ObjectKey::Virtual, virtualObjectId(-8))));
    announce(manager, "restrictions.operation_started", operation("model_revert", 4, "other"));
    EXPECT_TRUE(manager.hasActiveLocksBlockingModelUpdate("mine"));
    announce(manager, "restrictions.operation_started", "not json");
    // Two from before, one for the report and one for the revert by user 4. The owner "abc" and
    // the broken payload add none, and the marker sent after the latter shows that the
    // subscription still works.
    EXPECT_EQ(changed.count(), 4);

    // An owner whose id is no user (negative, as number or text) holds no lock.
    for (const QJsonValue& id : {QJsonValue(-1), QJsonValue("-1")}) {
        // User ids are read as unsigned numbers, so a -1 converted without a check would become a
        // large id and look like a real owner.
        announce(manager, "restrictions.operation_started", operation("device:13", id, "other"));
        EXPECT_FALSE(manager.isObjectKeyLocked(ObjectKey(ObjectKey::Device, 13)));
    }
    EXPECT_EQ(changed.count(), 4);
}
