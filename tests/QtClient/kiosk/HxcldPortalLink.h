#pragma once
// The built daemon with its portal link, for the suites that meet it as a portal would:
// hxcld_rooted in a temporary root listening on its configured "kioskPort", its log, the login
// database below its root, and the flood peer (tests/peers/portal-flood.py) as another account.
#include "support/Ports.h"
#include "support/ProcessMemory.h"
#include "support/QtPrinters.h"
#include "support/CertFactory.h"
#include "support/DaemonRoot.h"
#include "support/FakePortal.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QLockFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utmpx.h>

namespace {

using hxtest::FakePortal;
using hxtest::pumpUntil;

inline QString logPath()
{
    return hxtest::tempPath("private/var/log/hxcld.log");
}

inline bool logHas(const QByteArray& text)
{
    return hxtest::fileContents(logPath()).contains(text);
}

using hxtest::signIn;

// The log's lines that contain text.
inline QList<QByteArray> logLinesWith(const QByteArray& text)
{
    QList<QByteArray> found;
    for (const QByteArray& line : hxtest::fileContents(logPath()).split('\n'))
        if (line.contains(text))
            found.append(line);
    return found;
}

// A line's level: the third field ("date|thread|LEVEL|...").
inline QByteArray levelOf(const QByteArray& line)
{
    return line.split('|').value(2);
}

inline QJsonObject msg(const char* type, const char* bodyField, const QJsonObject& body)
{
    return QJsonObject{{"msgType", type}, {bodyField, body}};
}

class HxcldPortalLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::writeClientCa(m_factory);
        hxtest::writeUnreachableServerConfig(m_port);

        if (m_wrapper.isEmpty()) {
            m_daemon.setProgram(QStringLiteral(HX_HXCLD_ROOTED));
            m_daemon.setArguments({hxtest::tempRoot()});
        } else {
            m_daemon.setProgram(m_wrapper.first());
            m_daemon.setArguments(m_wrapper.mid(1) + QStringList{QStringLiteral(HX_HXCLD_ROOTED), hxtest::tempRoot()});
        }
        startDaemon();
    }
    void startDaemon()
    {
        m_daemon.start();
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        // The catalog starts the portal listener early in the daemon's start-up.
        ASSERT_TRUE(pumpUntil([this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            return socket.waitForConnected(200);
        }, 30000)) << hxtest::fileContents(logPath()).toStdString();
    }
    void TearDown() override
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    bool stopDaemon()
    {
        m_daemon.terminate();
        return m_daemon.waitForFinished(30000) && m_daemon.exitStatus() == QProcess::NormalExit;
    }

    hxtest::CertFactory m_factory{hxtest::tempPath("certs")};
    QProcess m_daemon;
    quint16 m_port = hxtest::freePort();
    // A program and its arguments that start the daemon (which follows them), when set.
    QStringList m_wrapper;
};

// One line of the flood peer's output: the next event of that name.
inline QJsonObject floodEvent(QProcess& flood, const char* name, int ms = 60000)
{
    QJsonObject found;
    pumpUntil([&] {
        while (flood.canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(flood.readLine()).object();
            if (event.value("event").toString() == QLatin1String(name)) {
                found = event;
                return true;
            }
        }
        flood.waitForReadyRead(50);
        return false;
    }, ms);
    return found;
}

inline void startFlood(QProcess& flood, quint16 port, const QStringList& extra)
{
    flood.start(QStringLiteral("/usr/bin/setpriv"),
                QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", QStringLiteral(HX_PYTHON3),
                            hxtest::peersDir() + "/portal-flood.py", QString::number(port)}
                    + extra);
    ASSERT_TRUE(flood.waitForStarted(10000));
}

} // namespace
