// The typed forms of the REST client's blocking verbs: what reaches the server is the JSON of
// the value's variant form (a record as its map, a list of records as its list of maps).

#include "core/http/RestClient.h"
#include "model/HXIFont.h"
#include "support/RecordingHttpsServer.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The extra key goes in through insert rather than a setter and has to be in m_data afterwards.
// The expected bodies are built from that same map, so a record that dropped the key would leave
// the later comparison with nothing to say about unknown keys.
HXIFont font(const QString& name)
{
    HXIFont f;
    f.setName(name);
    f.setFamily(name + QStringLiteral(" family"));
    f.insert(QStringLiteral("kept_unknown"), 7);
    EXPECT_TRUE(f.m_data.contains(QStringLiteral("kept_unknown")));
    return f;
}

// The brackets let a bare scalar be parsed too, since QJsonDocument wants an array or object at
// the top level: a body of 12 becomes "[12]", whose element 0 is 12. An empty body gives "[]", and
// at(0) is then Undefined, which equals none of the expected values.
QJsonValue bodyOf(const hxtest::RecordedRequest& request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + request.body + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << request.body.toStdString();
    return document.array().at(0);
}

TEST(RestClientTypedBodies, ValuesTravelAsTheJsonOfTheirVariantForm)
{
    hxtest::RecordingHttpsServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // This single answer, with neither method nor path given, serves all seven requests below.
    server.addAnswer(hxtest::ScriptedAnswer::json("", "", 200, "{}"));
    // Query mode: the test server's own CA is not what these requests are about.
    RestClient client(QStringLiteral("localhost"), server.port(), QString(), PeerVerificationQuery);
    // The five POST and PUT calls pass this administrator and the two PATCH calls pass none, so
    // both header cases are covered.
    const AdminInfo admin{QStringLiteral("42"), QStringLiteral("Ann")};

    JsonObjectList<HXIFont> fonts;
    fonts.push_back(font(QStringLiteral("A")));
    fonts.push_back(font(QStringLiteral("B")));
    EXPECT_TRUE(client.blockingPost(QStringLiteral("fonts/"), fonts, admin).errorString.isEmpty());
    EXPECT_TRUE(client.blockingPost(QStringLiteral("names/"), QStringList{"x", "y"}, admin).errorString.isEmpty());
    EXPECT_TRUE(client.blockingPost(QStringLiteral("ids/"), QList<int>{3, 5}, admin).errorString.isEmpty());
    EXPECT_TRUE(client.blockingPut(QStringLiteral("font/"), font(QStringLiteral("C")), admin).errorString.isEmpty());
    EXPECT_TRUE(client.blockingPut(QStringLiteral("count/"), 12, admin).errorString.isEmpty());
    EXPECT_TRUE(client.blockingPatch(QStringLiteral("flag/"), true).errorString.isEmpty());
    EXPECT_TRUE(client.blockingPatch(QStringLiteral("map/"), QVariantMap{{"k", "v"}}).errorString.isEmpty());
    // The count is asserted before indexing, because the loop below reads requests[0] to
    // requests[6].
    ASSERT_TRUE(server.waitForRequests(7));

    const QList<hxtest::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 7);
    const struct {
        QByteArray method;
        QByteArray path;
        QJsonValue body;
        bool admin;
    } expected[] = {
        {"POST", "/fonts/",
         QJsonArray{QJsonObject::fromVariantMap(font(QStringLiteral("A")).m_data),
                    QJsonObject::fromVariantMap(font(QStringLiteral("B")).m_data)},
         true},
        {"POST", "/names/", QJsonArray{"x", "y"}, true},
        {"POST", "/ids/", QJsonArray{3, 5}, true},
        {"PUT", "/font/", QJsonObject::fromVariantMap(font(QStringLiteral("C")).m_data), true},
        {"PUT", "/count/", 12, true},
        {"PATCH", "/flag/", true, false},
        {"PATCH", "/map/", QJsonObject{{"k", "v"}}, false},
    };
    // Each blocking call returns before the next one is made, so the requests arrive in call order
    // and index i pairs a request with its expected row.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].path.toStdString());
        EXPECT_EQ(requests[i].method, expected[i].method);
        EXPECT_EQ(requests[i].path(), expected[i].path);
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
        EXPECT_EQ(bodyOf(requests[i]), expected[i].body) << requests[i].body.toStdString();
        // Comparing against a bool checks both directions: rows with admin true need the id "42",
        // and the PATCH rows fail if it is sent.
        EXPECT_EQ(requests[i].header("HXAdminId") == "42", expected[i].admin);
    }
}

} // namespace
