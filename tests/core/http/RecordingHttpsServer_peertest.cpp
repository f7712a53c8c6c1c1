// The recording HTTPS server that the REST clients' tests talk to: what it records must be
// exactly what went over the wire, and it must answer from its table.

#include "support/RecordingHttpsServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct Sent {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Sends one request and blocks until it has finished. The target is given without its leading
// slash, because the base URL already ends in one, and in percent-encoded form.
Sent send(const hxtest::RecordingHttpsServer& server, const QByteArray& verb, const QByteArray& encodedTarget,
          const QByteArray& body = QByteArray(), const QList<QPair<QByteArray, QByteArray>>& headers = {})
{
    QNetworkAccessManager manager;
    // Parsing from the encoded form keeps escapes such as %2F as they were written, so the server
    // can be checked against the same bytes.
    QNetworkRequest request(QUrl::fromEncoded(server.baseUrl().toLatin1() + encodedTarget, QUrl::StrictMode));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // Replaces the CA list for this request alone, so the server's certificate is accepted without
    // touching the default configuration.
    ssl.setCaCertificates({server.caCertificate()});
    request.setSslConfiguration(ssl);
    for (const auto& h : headers)
        request.setRawHeader(h.first, h.second);
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    Sent sent;
    // The wait runs the event loop that drives the exchange. After 15 seconds without an end the
    // caller gets status 0 and TimeoutError, which differs from any answer in the table.
    if (!finished.wait(15000)) {
        sent.error = QNetworkReply::TimeoutError;
        delete reply;
        return sent;
    }
    sent.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    sent.body = reply->readAll();
    sent.contentType = reply->rawHeader("Content-Type");
    sent.error = reply->error();
    delete reply;
    return sent;
}

} // namespace

TEST(RecordingHttpsServer, RecordsMethodEncodedTargetHeadersAndBody)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // The path is matched in its encoded form and without the query: %2F and %3F stay part of one
    // path here, and the request below adds its query after a real question mark.
    server.addAnswer(hxtest::ScriptedAnswer::json("POST", "/api/x%2F..%3Fy", 201, R"({"ok":true})"));

    const Sent sent = send(server, "POST", "api/x%2F..%3Fy?a=1%262&b=%20", R"({"k":"v"})",
                           {{"Content-Type", "application/json"}, {"X-Test", "one"}});
    EXPECT_EQ(sent.status, 201);
    EXPECT_EQ(sent.body, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(sent.contentType, QByteArray("application/json"));

    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0].method, QByteArray("POST"));
    EXPECT_EQ(recorded[0].target, QByteArray("/api/x%2F..%3Fy?a=1%262&b=%20"));
    EXPECT_EQ(recorded[0].path(), QByteArray("/api/x%2F..%3Fy"));
    EXPECT_EQ(recorded[0].query(), QByteArray("a=1%262&b=%20"));
    // Sent as X-Test and asked for in lower case: header lookup ignores case.
    EXPECT_EQ(recorded[0].header("x-test"), QByteArray("one"));
    EXPECT_EQ(recorded[0].header("content-type"), QByteArray("application/json"));
    EXPECT_FALSE(recorded[0].hasHeader("Authorization"));
    EXPECT_EQ(recorded[0].body, QByteArray(R"({"k":"v"})"));
}

TEST(RecordingHttpsServer, AnswersFromTheTableInOrderAndOtherwise404)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // Has a full target instead of a path. The request a?x=1 fits this entry and the path entry
    // after it and must get this one; a?x=2 fits only the path entry and gets the 500.
    hxtest::ScriptedAnswer exact = hxtest::ScriptedAnswer::json("GET", QByteArray(), 200, R"({"which":"exact"})");
    exact.target = "/a?x=1";
    server.addAnswer(exact);
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "/a", 500, R"({"which":"path"})"));
    server.addAnswer(hxtest::ScriptedAnswer::json("DELETE", "/b", 204, QByteArray()));

    EXPECT_EQ(send(server, "GET", "a?x=1").body, QByteArray(R"({"which":"exact"})"));
    const Sent byPath = send(server, "GET", "a?x=2");
    EXPECT_EQ(byPath.status, 500);
    EXPECT_EQ(byPath.body, QByteArray(R"({"which":"path"})"));
    EXPECT_EQ(send(server, "DELETE", "b").status, 204);
    EXPECT_EQ(send(server, "GET", "b").status, 404);  // method differs
    EXPECT_EQ(send(server, "PUT", "nowhere", "x").status, 404);

    const auto recorded = server.requests();
    // Five requests were sent, two of them answered with 404: a request is recorded whether or not
    // the table has an answer for it.
    ASSERT_EQ(recorded.size(), 5);
    EXPECT_EQ(recorded[4].method, QByteArray("PUT"));
    EXPECT_EQ(recorded[4].body, QByteArray("x"));

    server.clearAnswers();
    // The same request got the exact answer earlier, so this 404 shows that the table is really
    // empty.
    EXPECT_EQ(send(server, "GET", "a?x=1").status, 404);
}

TEST(RecordingHttpsServer, ClientsWithoutItsCaRefuseIt)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // Unlike in send, the server's CA is not added to the request, so the exchange has to end in
    // the TLS handshake, before any HTTP answer.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(server.baseUrl() + QStringLiteral("x"))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(reply->error(), QNetworkReply::SslHandshakeFailedError);
    delete reply;
}
