/*
 * Runs a real ServerConnection against fake upstream programs on loopback. A test stores source
 * bytes with serve, names the returned paths in the behaviour given to startPeer, and passes the
 * ports of the started peers to configure. That order is needed: configure takes ports known only
 * after a start, and m_connection is null until it has run. Afterwards requests tells what a peer
 * was asked, and m_sleeps which waits the connection wanted. The preferences, the test hooks and
 * the shutdown flag are shared by the whole process, not held by the fixture.
 */
#pragma once
// What the download peer tests share: a CA, server and client certificates, the client's
// identity, fake management servers started with a behaviour, their recorded requests, and the
// configuration pointing the connection at them. Retry sleeps are recorded, not slept.
#include "QtClient/server/ClientSecurity.h"
#include "QtClient/server/FileDownload.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/HXSingleton.h"
#include "core/foundation/ProcessFlags.h"
#include "core/transport/Security.h"
#include "core/transport/SocketMan.h"

#include "core/relay/ContainerFixture.h"
#include "tests/QtClient/server/ServerTestIdentity.h"
#include "support/CertFactory.h"
#include "support/Peer.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace downloadtest {

using HX::ServerConnection;
using HX::client::FileDownload;
using HX::client::FileDownloadRequest;

inline QByteArray bytesOf(int size, int seed)
{
    return relaytest::content(size, seed);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test for absence
// has to check existence itself.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline quint32 crcOf(const QByteArray& bytes)
{
    HX::CRC32 crc;
    return crc.accumulateDataToCRC32(bytes);
}

class FileDownloadPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("PYTHONPATH", QByteArrayLiteral(HX_GPB_PYTHONPATH));
        // The relay admits clients by the name the client certificates carry.
        ASSERT_NO_FATAL_FAILURE(
            hxtest::makeServerTestIdentity(m_factory, m_ca, m_serverCert, m_clientCert, QStringLiteral("client.halvex.internal")));

        HX::SocketMan::QAsetUsesSocketsInTests(true);
        ServerConnection::QAsetRetriesInTests(true);
        ServerConnection::QAsetRetrySleep([this](std::chrono::milliseconds delay) { m_sleeps.push_back(delay.count()); });
        // Every host and port counts as reachable without a connection being opened, so a dead
        // relay still starts in the list and its failure is first met by the download.
        HX::client::Connector::setProbeConnectorForTests([](const QString&, quint16, bool) { return true; });
        m_prefs = HX::HXSingleton<HX::PrefManager>::instance();
        m_prefs->readConfig(true, false);
        m_files = hxtest::tempPath(QStringLiteral("served"));
        m_out = hxtest::tempPath(QStringLiteral("out"));
        QDir().mkpath(m_files);
        QDir().mkpath(m_out);
    }
    void TearDown() override
    {
        // The connection goes while the probe hook is still in place, so its connector cannot fall
        // back to real probes during teardown.
        m_connection.reset();
        HX::client::Connector::setProbeConnectorForTests({});
        QFile::remove(HX::HXSingleton<ClientSecurity>::instance()->certificatePath());
        // A flag left set by a shutdown test would end the downloads of the next test.
        clearShutdownRequestedForTest();
    }

    QString serve(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // The name also selects the state directory, so peers of one test need different names to keep
    // their behaviour and recorded requests apart. A failed start is reported but the peer is
    // still returned; callers check started() before they use its port.
    std::unique_ptr<hxtest::Peer> startPeer(const QString& name, const QJsonObject& behaviour)
    {
        const QString state = hxtest::tempPath(QStringLiteral("peer-") + name);
        QDir().mkpath(state);
        writeBehaviour(state, behaviour);
        auto peer = std::make_unique<hxtest::Peer>(
            QStringLiteral("fake-management-server"),
            QStringList{m_serverCert.certificatePath, m_serverCert.keyPath, QStringLiteral("--client-ca"),
                        m_ca.certificatePath, QStringLiteral("--name"), name},
            state);
        EXPECT_TRUE(peer->started()) << peer->error().toStdString();
        return peer;
    }

    static void writeBehaviour(const QString& state, const QJsonObject& behaviour)
    {
        QFile file(state + QStringLiteral("/behaviour.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(behaviour).toJson());
    }

    // Reads the record afresh on each call, so it can be polled while the peer runs. No file means
    // no requests yet. The empty piece after the last newline parses to an empty object, whose
    // event does not match, and is dropped.
    static QList<QJsonObject> requests(const hxtest::Peer& peer)
    {
        QList<QJsonObject> result;
        QFile file(peer.stateDir() + QStringLiteral("/requests.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("event")).toString() == QLatin1String("request"))
                result.append(entry);
        }
        return result;
    }

    // The server at its request port (primary port + 2), the relays at theirs (port + 1).
    void configure(int serverPort, const QList<int>& relayPorts, bool dravikRouting = false)
    {
        {
            QMutexLocker lock(&HX::PrefManager::configLock());
            m_prefs->server = QStringLiteral("127.0.0.1");
            // A server peer listening on 40002 is stored as primary port 40000, and a relay peer
            // on 40101 as 40100 below.
            m_prefs->primaryPort = static_cast<quint16>(serverPort - 2);
            // All five slots are written, so relays of an earlier configure call do not linger:
            // with one relay, slots 1 to 4 get an empty host and port 0.
            for (int i = 0; i < 5; ++i) {
                m_prefs->dravikRelays[i].host = i < relayPorts.size() ? QStringLiteral("127.0.0.1") : QString();
                m_prefs->dravikRelays[i].port = i < relayPorts.size() ? static_cast<quint16>(relayPorts[i] - 1) : 0;
            }
            m_prefs->connectorProbeAttempts = 1;
            m_prefs->dravikRouting = dravikRouting;
            m_prefs->debugLevel = 101;
        }
        ASSERT_TRUE(m_prefs->writeConfig());
        m_prefs->readConfig(true, false);
        ASSERT_TRUE(m_prefs->writeConfig());
        // Each call starts with a fresh connection, so a relay dropped in one round of a loop does
        // not affect the next.
        m_connection = std::make_unique<ServerConnection>(nullptr);
    }

    FileDownloadRequest request(quint64 number, quint32 version, char extension, const QString& target,
                                quint32 crc = 0)
    {
        FileDownloadRequest r(number, version, extension);
        r.targetFilePath = target;
        r.crc = crc;
        return r;
    }

    std::unique_ptr<hxtest::CertFactory> m_factory;
    hxtest::IssuedCertificate m_ca;
    hxtest::IssuedCertificate m_serverCert;
    hxtest::IssuedCertificate m_clientCert;
    HX::PrefManager* m_prefs = nullptr;
    std::unique_ptr<ServerConnection> m_connection;
    std::vector<qint64> m_sleeps;
    QString m_files;
    QString m_out;
};

} // namespace downloadtest
