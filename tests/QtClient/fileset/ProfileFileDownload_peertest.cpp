// The payload of a configuration profile fetched from a recording HTTPS server standing in for
// the inventory service: the request names the profile, the machine and the directory user, the
// body becomes the passive copy, and a refused request or an unwritable copy is reported.

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/SafeFile.h"
#include "core/http/InventoryClient.h"

#include "support/LogFile.h"
#include "support/RecordingHttpsServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Each test scripts the server's answer, prepares the passive copy and calls downloadProfileFile,
// then checks the result, the copy and the request or the log. The file ID is the same throughout,
// so the tests share one path and each sets its starting state itself.
class ProfileFileDownload : public ::testing::Test {
protected:
    static constexpr quint32 kFileId = 4711;

    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        server.trustInDefaultConfiguration();
        // The client is a singleton that outlives the fixture. It has to be pointed at this
        // server's port each time, or it would keep the port of an earlier test's server.
        HX::HXSingleton<InventoryClient>::instance()->configure(QStringLiteral("localhost"), server.port(),
                                                                QStringLiteral("inv-secret"), false);
        fingerprint = HX::HXSingleton<HX::ClientFingerprint>::instance()->getMachineFingerprint();
        ASSERT_FALSE(fingerprint.isEmpty());
        passive = HX::PathTool::getPassivePathForFile(kFileId);
        // Makes the folder around the copy but not the copy itself.
        QDir().mkpath(QFileInfo(passive).path());
        connection = std::make_unique<HX::ServerConnection>(nullptr);
    }

    static QByteArray contentOf(const QString& path)
    {
        QFile file(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Declared before connection, so the server is destroyed after it.
    hxtest::RecordingHttpsServer server;
    QString fingerprint;
    QString passive;
    std::unique_ptr<HX::ServerConnection> connection;
};

TEST_F(ProfileFileDownload, TheBodyReplacesThePassiveCopy)
{
    const QByteArray profile = "<?xml version=\"1.0\"?><plist><dict/></plist>";
    hxtest::ScriptedAnswer answer;
    answer.method = "GET";
    answer.status = 200;
    answer.headers.append({QByteArray("Content-Type"), QByteArray("application/x-apple-aspen-config")});
    answer.body = profile;
    server.addAnswer(answer);
    // The old content is longer than the new on purpose: writing over it without cutting it off
    // would leave a tail, which the comparison of the whole content catches.
    ASSERT_TRUE(HX::SafeFile::write(passive, QByteArray("an older and much longer payload than the new one")));

    EXPECT_EQ(connection->downloadProfileFile(QStringLiteral("12"), kFileId, QStringLiteral("jo")), 0);
    EXPECT_EQ(contentOf(passive), profile);
    const QList<hxtest::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path(), "/inv/api/v1/mac_profile/12/" + QUrl::toPercentEncoding(fingerprint) + "/jo");
}

TEST_F(ProfileFileDownload, ARefusedRequestGivesItsStatusAndLeavesTheCopyAlone)
{
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "", 404, "{\"detail\": \"no such profile\"}"));
    ASSERT_TRUE(HX::SafeFile::write(passive, QByteArray("kept")));
    hxtest::LogFile log;

    // The HTTP status is handed back as it is, while a failure to store the body gives -1.
    EXPECT_EQ(connection->downloadProfileFile(QStringLiteral("12"), kFileId, QString()), 404);
    EXPECT_EQ(contentOf(passive), "kept");
    EXPECT_EQ(log.containing(QStringLiteral("error receiving profile id 12, status code is 404")).size(), 1);
}

TEST_F(ProfileFileDownload, AnUnwritableCopyIsAFailure)
{
    // The body has two bytes, which is the count the log line must name.
    server.addAnswer(hxtest::ScriptedAnswer::json("GET", "", 200, "{}"));
    // A plain file left at this path would make mkpath fail.
    QFile::remove(passive);
    ASSERT_TRUE(QDir().mkpath(passive)); // a folder where the copy goes
    hxtest::LogFile log;

    EXPECT_EQ(connection->downloadProfileFile(QStringLiteral("12"), kFileId, QString()), -1);
    EXPECT_EQ(log.containing(QStringLiteral("failed to write 2 bytes to file ")).size(), 1);
    // The next test uses the same path and could not write its copy while a folder stands there.
    QDir(passive).removeRecursively();
}

} // namespace
