// Dashboard annotations against a recording HTTPS server standing in for the web service:
// both steps run on the global thread pool while the caller goes on, the update extends the
// annotation the last creation made, and failures end in the log rather than at the caller.

#include "admin/web/DashboardAnnotationHandler.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/http/DjangoService.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

const QByteArray kCreatePath = "/dashboard_datasource/create_single_annotation";
const QByteArray kUpdatePath = "/dashboard_datasource/update_annotation";
const QString kNoIdLine = QStringLiteral("FATAL Failed to create Dashboard annotation. No annotation ID found.");
const QString kUpdateFailedLine = QStringLiteral("FATAL Failed to update Dashboard annotation.");

// Each test gets a new server on its own port, while the service that the handler sends through is
// one object for the whole process. SetUp therefore points that object at the current server every
// time.
class DashboardAnnotations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        HX::DjangoService* service = HX::HXSingleton<HX::DjangoService>::instance();
        service->setHost(QStringLiteral("localhost"));
        service->setPort(server.port());
    }
    void TearDown() override
    {
        // The order matters: a task waiting for a held answer could not finish before the release,
        // and the pool must be idle before the server goes away and the clock is set back. This
        // also covers tests that an ASSERT ended early.
        server.releaseHeld();
        EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
        setUnitTestCurrentTime(0);
    }

    // Waits for everything in the global pool, not just one handler's tasks, and returns false
    // after 30 seconds instead of hanging.
    bool tasksDone() { return QThreadPool::globalInstance()->waitForDone(30000); }

    // Collects the bodies sent to one path and checks the method and headers on the way. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    QList<QJsonObject> bodiesTo(const QByteArray& path) const
    {
        QList<QJsonObject> bodies;
        for (const hxtest::RecordedRequest& r : server.requests()) {
            if (r.path() == path) {
                EXPECT_EQ(r.method, QByteArray("POST"));
                EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
                EXPECT_FALSE(r.hasHeader("HXAdminId"));
                // A body that is no JSON object becomes an empty object here, so it fails later at
                // the value checks.
                bodies.append(QJsonDocument::fromJson(r.body).object());
            }
        }
        return bodies;
    }

    hxtest::RecordingHttpsServer server;
};

// Without bodyContains the answer serves any creation. With it, creations can be told apart by
// their text and given different ids.
hxtest::ScriptedAnswer creationAnswer(int status, const QByteArray& body, const QByteArray& bodyContains = {})
{
    hxtest::ScriptedAnswer answer = hxtest::ScriptedAnswer::json("POST", kCreatePath, status, body);
    answer.bodyContains = bodyContains;
    return answer;
}

} // namespace

TEST_F(DashboardAnnotations, BothStepsRunInTheBackgroundAndTheRegionEndsAtTheUpdatesTime)
{
    hxtest::ScriptedAnswer held = creationAnswer(200, R"({"id": 57})");
    // The request is recorded but its answer waits for releaseHeld, which keeps the creation
    // unfinished for as long as the test needs.
    held.held = true;
    server.addAnswer(held);
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kUpdatePath, 200, "{}"));
    DashboardAnnotationHandler* handler = DashboardAnnotationHandler::instance();
    const QList<QString> tags{QStringLiteral("deploy"), QStringLiteral("macOS 15")};

    // The test clock counts seconds and the request carries milliseconds, so 1766000000 must
    // arrive as 1766000000000.
    setUnitTestCurrentTime(1766000000);
    handler->createSingleAnnotation(tags, QStringLiteral("Roll-out"));
    EXPECT_FALSE(handler->lastCreationFuture().isFinished()) << "the caller does not wait for the server";
    ASSERT_TRUE(server.waitForRequests(1));
    const QJsonObject created = bodiesTo(kCreatePath).value(0);
    EXPECT_EQ(created.value("time").toInteger(), 1766000000000LL);
    EXPECT_EQ(created.value("description").toString(), QStringLiteral("Roll-out"));
    EXPECT_EQ(created.value("tags").toVariant().toStringList(), QStringList(tags));

    // The answer to the creation is still held: the update must wait for it, in the pool.
    setUnitTestCurrentTime(1766000900);
    handler->updateAnnotation(tags, QStringLiteral("Roll-out done"));
    EXPECT_FALSE(handler->lastCreationFuture().isFinished());
    // One task waits for the server and the other for the first task, so both occupy a thread at
    // this point.
    EXPECT_GE(QThreadPool::globalInstance()->activeThreadCount(), 2) << "both tasks run on the global pool";
    EXPECT_EQ(server.requests().size(), 1);

    // The clock moves on once more before the update can be sent. An update that read the time
    // when it ran would carry 1766001800000 and not the expected 1766000900000.
    setUnitTestCurrentTime(1766001800);
    server.releaseHeld();
    ASSERT_TRUE(tasksDone());
    EXPECT_EQ(handler->lastCreationFuture().result(), 57);
    const QList<QJsonObject> updates = bodiesTo(kUpdatePath);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].value("annotation_id").toInteger(), 57);
    EXPECT_EQ(updates[0].value("timeEnd").toInteger(), 1766000900000LL) << "the time of the update's call";
    EXPECT_EQ(updates[0].value("description").toString(), QStringLiteral("Roll-out done"));
    EXPECT_EQ(updates[0].value("tags").toVariant().toStringList(), QStringList(tags));
    // The update gives only the end of the region and must not send a start time again.
    EXPECT_FALSE(updates[0].contains("time"));
}

TEST_F(DashboardAnnotations, UpdateBeforeAnyCreationSendsAndLogsNothing)
{
    // An answer is ready, so an update sent by mistake would be served and recorded instead of
    // hanging.
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 200, R"({"id": 1})"));
    hxtest::LogFile log;
    // A new handler and not the shared instance, which may still hold a creation from another
    // test.
    DashboardAnnotationHandler handler;
    // This is how a default-constructed QFuture looks: finished, cancelled and without a result.
    // Being finished is therefore not enough to tell that there is an id to extend.
    EXPECT_TRUE(handler.lastCreationFuture().isFinished());
    EXPECT_TRUE(handler.lastCreationFuture().isCanceled());
    EXPECT_EQ(handler.lastCreationFuture().resultCount(), 0);

    handler.updateAnnotation({QStringLiteral("t")}, QStringLiteral("nothing to extend"));
    ASSERT_TRUE(tasksDone());
    // A request would have been recorded before its answer, and the task waits for the answer.
    EXPECT_TRUE(server.requests().isEmpty());
    // Both failure lines contain this text, so one search rules out either of them.
    EXPECT_TRUE(log.containing(QStringLiteral("Dashboard annotation")).isEmpty()) << log.messages().join('\n').toStdString();
}

TEST_F(DashboardAnnotations, CreationWithoutAnIdSendsNoUpdate)
{
    // The first row carries a usable id, 8, in a failed reply, so the status has to count before
    // the id. The last two show that an id must be greater than 0.
    const struct {
        const char* name;
        int status;
        QByteArray body;
    } rows[] = {
        {"server error", 500, R"({"detail": "datasource down", "id": 8})"},
        {"answer without id", 200, R"({"created": true})"},
        {"id 0", 200, R"({"id": 0})"},
        {"negative id", 200, R"({"id": -3})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.clearAnswers();
        server.addAnswer(creationAnswer(row.status, row.body));
        server.addAnswer(hxtest::ScriptedAnswer::json("POST", kUpdatePath, 200, "{}"));
        // The server keeps its requests from row to row, so each row counts from where the one
        // before ended.
        const qsizetype before = server.requests().size();
        hxtest::LogFile log(101, QStringLiteral("%1.log").arg(QString::fromLatin1(row.name)));
        DashboardAnnotationHandler handler;

        handler.createSingleAnnotation({QStringLiteral("t")}, QStringLiteral("d"));
        handler.updateAnnotation({QStringLiteral("t")}, QStringLiteral("d"));
        ASSERT_TRUE(tasksDone());
        EXPECT_EQ(server.requests().size(), before + 1) << "only the creation was sent";
        EXPECT_EQ(server.requests().last().path(), kCreatePath);
        // The creation's future finishes with a result even on failure. A value of 0 or below is
        // what tells the update that there is nothing to extend.
        EXPECT_LE(handler.lastCreationFuture().result(), 0);
        EXPECT_EQ(log.containing(kNoIdLine).size(), 1) << log.messages().join('\n').toStdString();
    }
}

TEST_F(DashboardAnnotations, FailedUpdateIsLogged)
{
    // The id comes as a string here and must still reach the update as the number 5.
    server.addAnswer(creationAnswer(200, R"({"id": "5"})"));
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kUpdatePath, 500, R"({"detail": "no such annotation"})"));
    hxtest::LogFile log;
    DashboardAnnotationHandler handler;

    handler.createSingleAnnotation({}, QStringLiteral("d"));
    handler.updateAnnotation({}, QStringLiteral("d"));
    ASSERT_TRUE(tasksDone());
    const QList<QJsonObject> updates = bodiesTo(kUpdatePath);
    // Exactly one request: a failed update is logged and not tried again.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].value("annotation_id").toInteger(), 5);
    EXPECT_EQ(log.containing(kUpdateFailedLine).size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(log.containing(kNoIdLine).isEmpty());
}

TEST_F(DashboardAnnotations, AnUpdateExtendsTheCreationStartedLastBeforeIt)
{
    // The creations run in parallel and may arrive in any order, so the ids are tied to the
    // description in the body and not to the order of arrival. The quotes make the match cover the
    // whole JSON string.
    server.addAnswer(creationAnswer(200, R"({"id": 11})", "\"first\""));
    server.addAnswer(creationAnswer(200, R"({"id": 57})", "\"second\""));
    server.addAnswer(creationAnswer(200, R"({"id": 99})", "\"third\""));
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kUpdatePath, 200, "{}"));
    DashboardAnnotationHandler handler;

    handler.createSingleAnnotation({}, QStringLiteral("first"));
    handler.createSingleAnnotation({}, QStringLiteral("second"));
    handler.updateAnnotation({}, QStringLiteral("update"));
    // A creation started after the update does not change which annotation it extends.
    handler.createSingleAnnotation({}, QStringLiteral("third"));
    ASSERT_TRUE(tasksDone());

    EXPECT_EQ(bodiesTo(kCreatePath).size(), 3);
    const QList<QJsonObject> updates = bodiesTo(kUpdatePath);
    ASSERT_EQ(updates.size(), 1);
    // 57 belongs to "second", the newest creation when the update was called. 11 would mean the
    // first was taken, and 99 that the choice was made only when the task ran.
    EXPECT_EQ(updates[0].value("annotation_id").toInteger(), 57);
    EXPECT_EQ(handler.lastCreationFuture().result(), 99);
}

TEST_F(DashboardAnnotations, ShutdownEndsAnUpdatesWaitForItsCreation)
{
    hxtest::ScriptedAnswer held = creationAnswer(200, R"({"id": 57})");
    held.held = true;
    server.addAnswer(held);
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kUpdatePath, 200, "{}"));
    DashboardAnnotationHandler handler;

    handler.createSingleAnnotation({}, QStringLiteral("d"));
    // Makes sure that the creation is already waiting for its answer when the flag is set, and not
    // still about to send.
    ASSERT_TRUE(server.waitForRequests(1));
    handler.updateAnnotation({}, QStringLiteral("d"));
    // The answer is not released before the wait below, so the two tasks can end within its 30
    // seconds only because of this flag.
    setShutdownRequested();
    // The creation's own blocking request ends on the flag too; nothing is extended.
    ASSERT_TRUE(tasksDone());
    EXPECT_TRUE(bodiesTo(kUpdatePath).isEmpty());
}
