// The query executor against a recording HTTPS server standing in for the inventory service:
// every request's method, target (as sent, still percent-encoded) and body; paging with the
// queue that merges adjacent ranges while a request is under way; saved queries by id and the
// version check; the error texts.

#include "admin/ComponentFieldTypeOperators.h"
#include "admin/web/QueryExecutor.h"
#include "core/foundation/HXSingleton.h"
#include "core/http/InventoryClient.h"
#include "model/ComponentClass.h"
#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A saved query's id and the page's query string are appended to this, as in "12?limit=25". Used
// alone as the path of an answer, it serves a request whatever its query string is.
const QByteArray kResult = "/inv/api/v1/query_result/";

QVariantMap jsonMap(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object().toVariantMap();
}

// Rows are numbered from the offset: page(50, 100, 0) holds mac-50 to mac-149. The total stands
// for both counts, and its default of 500 leaves more rows to page for. The version is the one the
// executor compares with that of a saved query.
QByteArray page(int offset, int count, int version, int total = 500)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject{{"Client.name", QString("mac-%1").arg(offset + i)}});
    return QJsonDocument(QJsonObject{{"total_results", total}, {"filter_results", total}, {"offset", offset},
                                     {"values", rows}, {"version", version}})
        .toJson(QJsonDocument::Compact);
}

// The answer is tied to the full target, query string included, so the path stays empty. A held
// answer is kept back until releaseHeld(), which gives a test time to act while the request is
// under way.
hxtest::ScriptedAnswer answerFor(const QByteArray& method, const QByteArray& target, const QByteArray& body,
                                 bool held = false, int status = 200)
{
    hxtest::ScriptedAnswer a = hxtest::ScriptedAnswer::json(method, QByteArray(), status, body);
    a.target = target;
    a.held = held;
    return a;
}

// The client singleton, the component classes and the operators are shared by the whole process
// and outlive a test. SetUp therefore fills them anew each time and points the client at the port
// of this test's server.
class QueryExecutorWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        InventoryClient* client = HX::HXSingleton<InventoryClient>::instance();
        client->setHost(QStringLiteral("localhost"));
        client->setPort(server.port());
        // Later checks depend on this content: Client has two columns with ram as the second,
        // which is what "*" expands to, and "Memory" and "Name" are the display names known for
        // it.
        ComponentClass::setAllFromVariant(jsonMap(R"({"Client":{"fields":[
            {"column":"name","display_name":"Name","type":"string"},
            {"column":"ram","display_name":"Memory","type":"int"}]},
            "Printer":{"fields":[{"column":"name","type":"string"}]}})"));
        ComponentFieldTypeOperators::buildAllFromVariant(
            jsonMap(R"({"string":{"list":[["eq","is"],["contains","contains"]],"is":"eq"}})"));
        query.name = QStringLiteral("Macs");
        // A returned field is what makes the query runnable. Criteria are not needed for that: the
        // printers query further down has none and is sent all the same.
        query.fields.push_back(QueryReturnField("Client", "name"));
        Expression e;
        e.component = "Client";
        e.column = "name";
        e.op = "contains";
        e.qualifier = "mac";
        query.criteria = ExpressionOrExpressionList(e);
    }
    // A failed ASSERT leaves the test body before its own releaseHeld(), so answers still held are
    // let go here.
    void TearDown() override { server.releaseHeld(); }

    // Lists the requests in the order they arrived, with the target left encoded, so that a test
    // can compare both the order and the exact encoding.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> list;
        for (const hxtest::RecordedRequest& r : server.requests())
            list.append(r.method + " " + r.target);
        return list;
    }

    // Executors are locals of the test bodies, so they are gone before the server is destroyed.
    hxtest::RecordingHttpsServer server;
    Query query;
};

std::string joined(const QList<QByteArray>& list)
{
    return list.join('\n').toStdString();
}

} // namespace

TEST_F(QueryExecutorWire, NewExecutorPostsTheEmptyDocumentForItsFirstPage)
{
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kResult, 200, page(0, 2, 0)));
    // The true given here shows up as add_client_id=1 in the target. The executors built with
    // false send no such parameter.
    QueryExecutor executor(true);
    QSignalSpy data(&executor, &QueryExecutor::dataReceived);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);
    executor.getData(0, 50);
    // The status changes within getData() itself. The reply can only be handled once
    // finished.wait() runs the event loop, so this check does not race with it.
    EXPECT_EQ(executor.runningStatus(), QueryExecutor::Executing);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(server.requests().size(), 1);
    const hxtest::RecordedRequest r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    // Offset 0 is the default and is left out, so a first page carries only its limit.
    EXPECT_EQ(r.target, "/inv/api/v1/query_result/?limit=50&add_client_id=1");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.body, "{}");
    ASSERT_EQ(data.count(), 1);
    // The signal carries the page as its first argument and the list of returned fields as its
    // second.
    EXPECT_EQ(data.first().at(0).value<PagedQueryResult>().values.size(), 2);
    EXPECT_EQ(executor.runningStatus(), QueryExecutor::Idle);
}

// Scrolling while a page is on its way: the ranges asked for meanwhile are merged into one
// request that follows; the last page ends the loading.
TEST_F(QueryExecutorWire, PagesThroughAnInMemoryQueryMergingRangesAskedForMeanwhile)
{
    // Held, so that the getData() calls below meet a running request for rows 0 to 49. The other
    // two answers name the exact targets expected after merging.
    server.addAnswer(answerFor("POST", kResult + "?limit=50&sort=Client.name", page(0, 50, 0), true));
    server.addAnswer(answerFor("POST", kResult + "?offset=50&limit=100&sort=Client.name", page(50, 100, 0)));
    server.addAnswer(answerFor("POST", kResult + "?offset=150&limit=50&sort=Client.name&search=mac%20%26%20pc&search_column=Client.name",
                               page(150, 50, 0)));
    QueryExecutor executor(false);
    QSignalSpy data(&executor, &QueryExecutor::dataReceived);
    QSignalSpy received(&executor, &QueryExecutor::queryReceived);
    QSignalSpy running(&executor, &QueryExecutor::runningStatusChanged);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);

    executor.setAndRunInMemQuery(query, 50, "Client.name", true, false);
    // An in-memory query needs no loading, so it is reported before any reply has come.
    ASSERT_EQ(received.count(), 1);
    ASSERT_TRUE(server.waitForRequests(1));
    // Rows 50 to 99 start right behind the running range and are queued. Rows 100 to 149 then
    // touch the end of that entry and extend it, giving offset 50 and limit 100.
    executor.getData(50, 50);
    executor.getData(100, 50);
    // The queued entry ends before row 150, so a range from 500 cannot join it. With an empty
    // queue the same call is not dropped but widened, as the test of a range past the running one
    // shows.
    executor.getData(500, 50); // neither overlaps nor touches: dropped
    ASSERT_EQ(executor.queue().size(), 1);
    EXPECT_EQ(executor.queue().first().second.pageString.offset, 50);
    EXPECT_EQ(executor.queue().first().second.pageString.limit, 100);
    server.releaseHeld();
    // The signal comes when the queue has run dry, not after each page, so this single wait covers
    // both pages.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(data.count(), 2);

    // Neither setter sends anything. The search goes out with the next getData(), which is why
    // only three requests are listed below.
    executor.setSearchString("mac & pc");
    executor.setSearchColumns({"Client.name"});
    executor.getData(150, 50);
    ASSERT_TRUE(finished.wait(10000));

    EXPECT_EQ(joined(targets()),
              "POST /inv/api/v1/query_result/?limit=50&sort=Client.name\n"
              "POST /inv/api/v1/query_result/?offset=50&limit=100&sort=Client.name\n"
              "POST /inv/api/v1/query_result/?offset=150&limit=50&sort=Client.name&search=mac%20%26%20pc&search_column=Client.name");
    // An in-memory query has no id the server could look up, so the whole document goes along with
    // each page.
    for (const hxtest::RecordedRequest& r : server.requests())
        EXPECT_EQ(QJsonDocument::fromJson(r.body).object().toVariantMap(), query.toVariant());
    ASSERT_EQ(data.count(), 3);
    EXPECT_EQ(data.at(1).at(0).value<PagedQueryResult>().offset, 50);
    EXPECT_EQ(data.at(2).at(0).value<PagedQueryResult>().values.size(), 50);
    const QueryReturnFieldList fields = data.at(2).at(1).value<QueryReturnFieldList>();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].displayName, "Name"); // a null display name comes from the schema
    // Idle -> executing and back, three times.
    EXPECT_EQ(running.count(), 6);
}

TEST_F(QueryExecutorWire, QueueTrimsAgainstTheRunningRangeAndMergesBackwards)
{
    server.addAnswer(answerFor("POST", kResult + "?limit=100", page(0, 100, 0), true));
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kResult, 200, page(0, 0, 0)));
    QueryExecutor executor(false);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);
    executor.setAndRunInMemQuery(query, 100, QString(), false, false);
    ASSERT_TRUE(server.waitForRequests(1));
    // Rows 20 to 69 are already covered by the running 0 to 99, so nothing is left to queue.
    executor.getData(20, 50); // inside the running range
    EXPECT_TRUE(executor.queue().isEmpty());
    // Of rows 80 to 129 only 100 to 129 remain after the running range is cut off, an entry with
    // offset 100 and limit 30.
    executor.getData(80, 50); // the part past the running range
    ASSERT_EQ(executor.queue().size(), 1);
    // Rows 60 to 109 are joined with the queued 100 to 129 without being cut again, which gives 60
    // to 129: offset 60, limit 70. Rows 60 to 99 are thus asked for a second time.
    executor.getData(60, 50); // starts before the queued range and touches it
    ASSERT_EQ(executor.queue().size(), 1);
    EXPECT_EQ(executor.queue().first().second.pageString.offset, 60);
    EXPECT_EQ(executor.queue().first().second.pageString.limit, 70);
    // The answer is false while a request is under way, and the queued range is still sent
    // afterwards, as the last target shows.
    EXPECT_FALSE(executor.clearDataRequest());
    server.releaseHeld();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(targets().last(), "POST " + kResult + "?offset=60&limit=70");
}

// A range asked for past the end of the running one is queued from that end on, so the rows
// in between come too.
TEST_F(QueryExecutorWire, ARangePastTheRunningOneIsQueuedFromItsEnd)
{
    server.addAnswer(answerFor("POST", kResult + "?limit=50", page(0, 50, 0), true));
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kResult, 200, page(50, 500, 0)));
    QueryExecutor executor(false);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);
    executor.setAndRunInMemQuery(query, 50, QString(), false, false);
    ASSERT_TRUE(server.waitForRequests(1));
    // The running range ends before row 50 and the wish reaches to row 549, so the entry becomes
    // offset 50 with limit 500 instead of 500 with 50.
    executor.getData(500, 50);
    ASSERT_EQ(executor.queue().size(), 1);
    EXPECT_EQ(executor.queue().first().second.pageString.offset, 50);
    EXPECT_EQ(executor.queue().first().second.pageString.limit, 500);
    server.releaseHeld();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(targets().last().toStdString(), ("POST " + kResult + "?offset=50&limit=500").toStdString());
}

TEST_F(QueryExecutorWire, SavedQueryIsLoadedThenExecutedAndAVersionChangeIsReported)
{
    // Version 3 is the reference for the pages that follow. The first page repeats it, and the
    // second carries 4, as if the query had been saved again between the two.
    const QByteArray saved = R"({"id":12,"version":3,"name":"Saved","fields":[{"component":"Client","column":"*"}]})";
    server.addAnswer(answerFor("GET", "/inv/api/v1/query/12", saved));
    server.addAnswer(answerFor("GET", kResult + "12?limit=25&sort=-Client.ram", page(0, 25, 3)));
    server.addAnswer(answerFor("GET", kResult + "12?offset=25&limit=25&sort=-Client.ram", page(25, 25, 4)));
    QueryExecutor executor(false);
    QSignalSpy data(&executor, &QueryExecutor::dataReceived);
    QSignalSpy received(&executor, &QueryExecutor::queryReceived);
    QSignalSpy changed(&executor, &QueryExecutor::queryChanged);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);

    // setAndRunDBQuery() takes no sort, so the sort=-Client.ram in both page requests can only
    // come from this call.
    executor.sort("Client.ram", false); // idle, nothing runnable yet: only remembered
    EXPECT_TRUE(server.requests().isEmpty());
    // One call leads to two requests: first the definition, with the status Loading, then the
    // first page of 25 rows. The wait below ends only after that page.
    executor.setAndRunDBQuery(12, 25);
    EXPECT_EQ(executor.runningStatus(), QueryExecutor::Loading);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().at(0).value<Query>().name, "Saved");
    ASSERT_EQ(data.count(), 1);
    // "*" expands to the component's columns with the schema's display names left null.
    const QueryReturnFieldList fields = data.first().at(1).value<QueryReturnFieldList>();
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[1].column, "ram");

    executor.getData(25, 25);
    // Loading also finishes when the page is thrown away, so a caller waiting for the end is not
    // left hanging.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(data.count(), 1); // the page of version 4 is not delivered
    EXPECT_EQ(joined(targets()),
              "GET /inv/api/v1/query/12\n"
              "GET /inv/api/v1/query_result/12?limit=25&sort=-Client.ram\n"
              "GET /inv/api/v1/query_result/12?offset=25&limit=25&sort=-Client.ram");
}

TEST_F(QueryExecutorWire, SortOnAColumnTheQueryDoesNotReturnIsLeftOut)
{
    // This one answer serves both runs: an answer is not used up by the request it matches.
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kResult, 200, page(0, 0, 0)));
    QueryExecutor executor(false);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);
    Query printers;
    // Only Printer columns are returned here, so the sort on Client.name is dropped while the
    // query itself still runs.
    printers.fields.push_back(QueryReturnField("Printer", "name"));
    executor.setAndRunInMemQuery(printers, 10, "Client.name", true, false);
    ASSERT_TRUE(finished.wait(10000));
    // The wildcard counts as returning Client.name, so the same sort argument is now sent.
    printers.fields.push_back(QueryReturnField("Client", "*"));
    executor.setAndRunInMemQuery(printers, 10, "Client.name", true, false);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(joined(targets()), "POST /inv/api/v1/query_result/?limit=10\n"
                                 "POST /inv/api/v1/query_result/?limit=10&sort=Client.name");
}

TEST_F(QueryExecutorWire, FailuresEndInAnErrorAndTheQueueGoesOn)
{
    hxtest::LogFile log;
    // This body is a plain JSON string, whose text is appended to the error after a line break.
    // The 400 below has an object as its body, which leaves that place empty.
    server.addAnswer(answerFor("GET", "/inv/api/v1/query/7", R"("no such query")", false, 404));
    server.addAnswer(answerFor("POST", kResult + "?limit=5", R"({"detail":"bad criteria"})", true, 400));
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", kResult, 200, page(0, 1, 0)));
    QueryExecutor executor(false);
    QSignalSpy errors(&executor, &QueryExecutor::error);
    QSignalSpy data(&executor, &QueryExecutor::dataReceived);
    QSignalSpy finished(&executor, &QueryExecutor::finishedLoading);

    // Without any fields the query is refused locally: the error comes before the call returns,
    // and no request for it appears in the list at the end.
    Query invalid;
    invalid.name = "Empty";
    executor.setAndRunInMemQuery(invalid, 5, QString(), false, false);
    ASSERT_EQ(errors.count(), 1);
    // takeFirst() empties the spy, so each later count of 1 means exactly one new error.
    EXPECT_EQ(errors.takeFirst().at(0).toString(), "Error while executing report: invalid report Empty");

    executor.setAndRunDBQuery(7, 5);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(errors.count(), 1);
    const QString loadError = errors.takeFirst().at(0).toString();
    EXPECT_TRUE(loadError.startsWith("Error while getting report : ")) << loadError.toStdString();
    EXPECT_TRUE(loadError.endsWith("\nno such query")) << loadError.toStdString();

    executor.setAndRunInMemQuery(query, 5, QString(), false, false);
    // The failed load of query 7 was the first request, so the held page is the second.
    ASSERT_TRUE(server.waitForRequests(2));
    // Queued behind the failing page; it pages the in-memory query, not the saved one before.
    executor.getData(5, 5);
    server.releaseHeld();
    ASSERT_TRUE(finished.wait(10000));
    // One error for two pages: the refusal of the first does not clear the queue, and loading
    // finishes only after the queued page has been delivered.
    ASSERT_EQ(errors.count(), 1);
    const QString execError = errors.first().at(0).toString();
    EXPECT_TRUE(execError.startsWith("Error while executing query: ")) << execError.toStdString();
    EXPECT_TRUE(execError.contains("bad criteria")) << execError.toStdString();
    EXPECT_TRUE(execError.endsWith("\n")) << execError.toStdString(); // an object body adds no text
    EXPECT_EQ(data.count(), 1);
    EXPECT_FALSE(log.containing("FATAL Error while executing query: ").isEmpty());
    EXPECT_FALSE(log.containing("FATAL Error while getting report : ").isEmpty());
    // A query refused locally is logged as "executing report", a failed request as "executing
    // query", which keeps the two apart in the log.
    EXPECT_EQ(log.containing("FATAL Error while executing report: invalid report Empty").size(), 1);
    EXPECT_EQ(joined(targets()), "GET /inv/api/v1/query/7\n"
                                 "POST /inv/api/v1/query_result/?limit=5\n"
                                 "POST /inv/api/v1/query_result/?offset=5&limit=5");
}
