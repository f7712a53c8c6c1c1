// Imaging mode's local HTTP interface met by a Python HTTP client over the Unix socket.
#include "QtClient/status/ImagingLocalServer.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Answer {
    int status = 0;
    QString body;
    QString contentType;
};

// Runs the client while this thread's event loop serves the request.
Answer request(const QString& method, const QString& path, const QString& body = QString(), bool withBody = false)
{
    QStringList args{hxtest::peersDir() + QStringLiteral("/local_http_client.py"), HX::ImagingLocalServer::socketPath(),
                     method, path};
    if (withBody)
        args.append(body);
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3), args);
    EXPECT_TRUE(QTest::qWaitFor([&] { return python.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    return Answer{out.value("status").toInt(), out.value("body").toString(),
                  out.value("headers").toObject().value("content-type").toString()};
}

class ImagingLocalServerPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", hxtest::tempRoot().toLocal8Bit());
        m_server = std::make_unique<HX::ImagingLocalServer>();
        ASSERT_TRUE(m_server->isListening());
    }
    void TearDown() override
    {
        m_server.reset();
        qunsetenv("XDG_RUNTIME_DIR");
    }
    std::unique_ptr<HX::ImagingLocalServer> m_server;
};

TEST(ImagingLocalServerPath, RuntimeFolderOrTheRootsTmp)
{
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(HX::ImagingLocalServer::socketPath(), hxtest::tempRoot() + "/tmp/hxcld.sock");
    qputenv("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(HX::ImagingLocalServer::socketPath(), hxtest::tempRoot() + "/tmp/hxcld.sock");
    qputenv("XDG_RUNTIME_DIR", "/run/user/501");
    EXPECT_EQ(HX::ImagingLocalServer::socketPath(), "/run/user/501/hxcld.sock");
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ImagingLocalServerPeer, RootAndConfigurationAnswer)
{
    HX::HXSingleton<HX::PrefManager>::instance()->server = QStringLiteral("hx.example.org");
    const Answer root = request("GET", "/");
    EXPECT_EQ(root.status, 200);
    EXPECT_EQ(root.body, "OK\n");
    const Answer config = request("GET", "/configuration");
    EXPECT_EQ(config.status, 200);
    EXPECT_EQ(config.contentType, "application/json");
    EXPECT_EQ(config.body, R"({"server":"hx.example.org"})");
    EXPECT_EQ(request("GET", "/nothing").status, 404);
    EXPECT_EQ(request("DELETE", "/configuration").status, 404);
}

TEST_F(ImagingLocalServerPeer, PatchAcceptsOnlyPlainHostNames)
{
    struct Case {
        const char* body;
        int status;
    };
    const Case cases[] = {
        {R"({"server":"Hx.example.org"})", 400}, {R"({"server":"hx example"})", 400},
        {R"({"server":"hx_example"})", 400},     {R"({"server":""})", 400},
        {R"({"server":42})", 400},               {"not json", 400},
        {R"(["server"])", 400},                  {R"({"host":"a.b"})", 400},
        {R"({"server":"a\nb"})", 400},          {R"({"server":"hx.example.org\n"})", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Answer answer = request("PATCH", "/configuration", QString::fromUtf8(c.body), true);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_TRUE(answer.body.isEmpty());
    }
    EXPECT_EQ(HX::HXSingleton<HX::PrefManager>::instance()->server.value, "no.server.set");

    const Answer ok = request("PATCH", "/configuration", R"({"server":"hx-2.lab.example.org"})", true);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, R"({"server":"hx-2.lab.example.org"})");
    EXPECT_EQ(request("GET", "/configuration").body, R"({"server":"hx-2.lab.example.org"})");
}

TEST_F(ImagingLocalServerPeer, AStaleSocketFileIsReplaced)
{
    m_server.reset();
    QFile stale(HX::ImagingLocalServer::socketPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    m_server = std::make_unique<HX::ImagingLocalServer>();
    ASSERT_TRUE(m_server->isListening());
    EXPECT_EQ(request("GET", "/").status, 200);
}

} // namespace
