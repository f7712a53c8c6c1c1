// The update-controller listener under requests from another thread: a flood makes one
// connection per spacing, the latest request wins, and its line is said once per target.
#include "support/LogFile.h"

#include "QtClient/status/UpdateControllerListener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the connections a listening port takes, closing each.
struct CountingPort {
    CountingPort()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpServer server;
    int connections = 0;
};

class UpdateControllerListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_listener = new HX::UpdateControllerListener;
        m_listener->moveToThread(&m_worker);
        QObject::connect(&m_worker, &QThread::finished, m_listener, &QObject::deleteLater);
        m_worker.start();
    }
    void TearDown() override
    {
        m_worker.quit();
        m_worker.wait();
    }

    QThread m_worker;
    HX::UpdateControllerListener* m_listener = nullptr;
};

TEST_F(UpdateControllerListenerTest, AFloodOfRequestsMakesAConnectionPerSpacingAndTheLatestWins)
{
    CountingPort flooded;
    CountingPort latest;
    ASSERT_TRUE(flooded.server.isListening() && latest.server.isListening());
    hxtest::LogFile log;
    for (int i = 0; i < 2000; ++i)
        m_listener->request(QStringLiteral("127.0.0.1"), flooded.port());
    m_listener->request(QStringLiteral("127.0.0.1"), latest.port());
    EXPECT_EQ(m_listener->target(), QStringLiteral("127.0.0.1:%1").arg(latest.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return latest.connections == 1; }, 10000));
    // The first made at once, unless the latest had replaced it by the worker's turn; a
    // connection per request came to hundreds here, queued in the worker.
    EXPECT_LE(flooded.connections, 1);
    const QStringList requested = log.containing(QStringLiteral("Update controller requested at"));
    EXPECT_EQ(requested.size(), 2) << requested.mid(0, 5).join('\n').toStdString();
}

} // namespace
