// What an exchange carries across a redirect, by the origin of its target, and what it accepts
// of a resumed download, against scripted HTTPS servers (answers nginx cannot be made to give).
#include "core/http/NetworkManager.h"
#include "support/RecordingHttpsServer.h"
#include "support/TestRoot.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

using hxtest::RecordingHttpsServer;
using hxtest::ScriptedAnswer;

// Every credential a request may carry in a header; none may reach another origin.
const QList<QByteArray> kCredentialHeaders = {"Authorization", "HXAdminId", "HXAdminName", "Cookie"};

// Builds a 302 for one path. The location goes out as given, so it may be relative or absolute.
ScriptedAnswer redirect(const QByteArray& path, const QByteArray& location)
{
    ScriptedAnswer answer;
    answer.path = path;
    answer.status = 302;
    answer.headers = {{"Location", location}};
    return answer;
}

// Two servers on different ports provide two origins on one machine, and both are started and
// trusted before each test body runs.
class RedirectAndResume : public ::testing::Test {
protected:
    void SetUp() override
    {
        NetworkPrivate::NetworkReplyWrapper::setRetryDelayMs(20);
        ASSERT_TRUE(first.started()) << first.error().toStdString();
        ASSERT_TRUE(second.started()) << second.error().toStdString();
        // The requests below carry no TLS configuration of their own, so the servers' CAs have to
        // come from the default one.
        first.trustInDefaultConfiguration();
        second.trustInDefaultConfiguration();
    }

    static QNetworkRequest withCredentials(const QUrl& url)
    {
        QNetworkRequest request(url);
        // Each value is derived from its header's name, for example "secret-cookie" for Cookie, so
        // a mix-up between headers would show as well.
        for (const QByteArray& name : kCredentialHeaders)
            request.setRawHeader(name, "secret-" + name.toLower());
        return request;
    }

    RecordingHttpsServer first;
    RecordingHttpsServer second;
};

TEST_F(RedirectAndResume, CredentialsFollowARedirectOnlyWithinTheOrigin)
{
    struct Row {
        const char* name;
        QByteArray location; // FIRST and SECOND stand for the two servers' ports
        bool toSecond;
        bool sameOrigin;
    };
    const QList<Row> rows = {
        {"relative path", "/landing", false, true},
        {"absolute, same scheme, host and port", "https://localhost:FIRST/landing", false, true},
        {"host name in capitals", "https://LOCALHOST:FIRST/landing", false, true},
        {"other host, same port", "https://127.0.0.1:FIRST/landing", false, false},
        {"same host, other port", "https://localhost:SECOND/landing", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        first.clearAnswers();
        second.clearAnswers();
        QByteArray location = row.location;
        // The ports are known only once the servers run, so the placeholders are filled in here.
        location.replace("FIRST", QByteArray::number(first.port())).replace("SECOND", QByteArray::number(second.port()));
        first.addAnswer(redirect("/start", location));
        // The number in the body tells which server answered the landing request.
        first.addAnswer(ScriptedAnswer::json("GET", "/landing", 200, R"({"landed":1})"));
        second.addAnswer(ScriptedAnswer::json("GET", "/landing", 200, R"({"landed":2})"));
        // Clearing the answers does not clear the recorded requests, so each row remembers where
        // its own begin.
        const qsizetype firstBefore = first.requests().size();
        const qsizetype secondBefore = second.requests().size();

        const NetworkReply reply =
            NetworkManager::blockingGet(withCredentials(QUrl(first.baseUrl() + QStringLiteral("start"))));
        ASSERT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.json.toMap().value("landed").toInt(), row.toSecond ? 2 : 1);

        const QList<hxtest::RecordedRequest> atFirst = first.requests().mid(firstBefore);
        const QList<hxtest::RecordedRequest> atSecond = second.requests().mid(secondBefore);
        // Within the first server, start and landing are both recorded there; across servers each
        // has exactly one. The exact sizes also rule out repeated requests and make the indexing
        // below valid.
        ASSERT_EQ(atFirst.size(), row.toSecond ? 1 : 2);
        ASSERT_EQ(atSecond.size(), row.toSecond ? 1 : 0);
        const hxtest::RecordedRequest& start = atFirst[0];
        const hxtest::RecordedRequest& landing = row.toSecond ? atSecond[0] : atFirst[1];
        EXPECT_EQ(landing.path(), QByteArray("/landing"));
        for (const QByteArray& name : kCredentialHeaders) {
            SCOPED_TRACE(name.toStdString());
            // Proves that the credential was really sent at the start, so its absence at the
            // landing is due to the redirect.
            EXPECT_EQ(start.header(name), "secret-" + name.toLower());
            if (row.sameOrigin)
                EXPECT_EQ(landing.header(name), "secret-" + name.toLower());
            else
                EXPECT_FALSE(landing.hasHeader(name)) << landing.header(name).toStdString();
        }
        // Headers that are no credential travel on.
        EXPECT_TRUE(landing.hasHeader("User-Agent") == start.hasHeader("User-Agent"));
    }
}

TEST_F(RedirectAndResume, AResumedDownloadMustContinueAtTheRequestedOffset)
{
    // 1000 bytes are already held, so the next offset is 1000, and 100 more make the total of 1100
    // that the accepted ranges name.
    const QByteArray prefix(1000, 'p');
    const QByteArray rest(100, 'r');
    struct Row {
        const char* name;
        QByteArray contentRange; // empty: the header is left out
        bool accepted;
    };
    // Only a start that can be read and differs from 1000 is refused, even when it is off by a
    // single byte. Without the header, or with "*" in place of the range, there is no start to
    // compare and the body is taken.
    const QList<Row> rows = {
        {"starts where asked", "bytes 1000-1099/1100", true},
        {"starts where asked, blanks around the start", "bytes  1000 -1099/1100", true},
        {"starts at the beginning", "bytes 0-99/1100", false},
        {"starts one byte early", "bytes 999-1098/1100", false},
        {"starts one byte late", "bytes 1001-1100/1101", false},
        {"no Content-Range at all", "", true},
        {"a Content-Range without a start", "bytes */1100", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        first.clearAnswers();
        ScriptedAnswer partial;
        partial.path = "/blob";
        partial.status = 206;
        if (!row.contentRange.isEmpty())
            partial.headers = {{"Content-Range", row.contentRange}};
        partial.body = rest;
        first.addAnswer(partial);

        const QString path = hxtest::tempPath(QStringLiteral("blob.part"));
        {
            // Truncating resets the file for every row, and the closing scope flushes the prefix
            // to disk before the sink opens the same path.
            QFile seed(path);
            ASSERT_TRUE(seed.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(seed.write(prefix), prefix.size());
        }
        auto sink = std::make_shared<QFile>(path);
        // ReadWrite keeps the existing bytes, whereas WriteOnly alone would empty the file.
        ASSERT_TRUE(sink->open(QIODevice::ReadWrite));
        // A newly opened file stands at 0; the sink has to stand at 1000, matching the Range
        // header, for the rest to be appended.
        ASSERT_TRUE(sink->seek(sink->size()));
        QNetworkRequest request(QUrl(first.baseUrl() + QStringLiteral("blob")));
        request.setRawHeader("Range", "bytes=1000-");
        const NetworkReply reply = NetworkManager::blockingGet(request, sink);
        // Flushes what the exchange wrote, so that the separate file object below reads the
        // complete contents.
        sink->close();

        ASSERT_FALSE(first.requests().isEmpty());
        // Requests pile up over the rows, so the last one is this row's.
        EXPECT_EQ(first.requests().last().header("Range"), QByteArray("bytes=1000-"));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray contents = written.readAll();
        if (row.accepted) {
            EXPECT_TRUE(reply.errorString.isEmpty()) << reply.errorMessage().toStdString();
            EXPECT_EQ(reply.status, 206);
            EXPECT_EQ(contents, prefix + rest);
        } else {
            // The server did answer with 206, so the refusal comes from the client and is reported
            // as a cancelled operation with an error text.
            EXPECT_EQ(reply.error, QNetworkReply::OperationCanceledError);
            EXPECT_FALSE(reply.errorString.isEmpty());
            EXPECT_EQ(contents, prefix) << "misplaced bytes are not written, those held are kept";
        }
    }
}

} // namespace
