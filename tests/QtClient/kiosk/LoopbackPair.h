#pragma once
// Two ends of one TCP connection on 127.0.0.1 in this process, for the portal link's unit
// tests: the far end writes what a portal would, the near end is the daemon's socket.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

namespace hxtest {

class LoopbackPair {
public:
    LoopbackPair()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_far.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        m_far.waitForConnected(5000);
        m_server.waitForNewConnection(5000);
        m_near.reset(m_server.nextPendingConnection());
    }

    bool ok() const { return m_near && m_far.state() == QAbstractSocket::ConnectedState; }
    QTcpServer& server() { return m_server; }
    QTcpSocket& near() { return *m_near; }
    QTcpSocket& far() { return m_far; }

    // Writes bytes at the far end and waits until the near end has them all buffered.
    bool deliver(const QByteArray& bytes)
    {
        const qint64 expected = m_near->bytesAvailable() + bytes.size();
        m_far.write(bytes);
        m_far.flush();
        return until([&] { return m_near->bytesAvailable() >= expected; });
    }
    // Waits until the far end has count bytes buffered and takes them.
    QByteArray receive(qint64 count)
    {
        until([&] { return m_far.bytesAvailable() >= count; });
        return m_far.read(count);
    }
    // Everything the far end gets within the wait for at least one byte.
    QByteArray receiveAll()
    {
        until([&] { return m_far.bytesAvailable() > 0; });
        // Let a frame written in pieces arrive whole.
        QByteArray bytes;
        QDeadlineTimer settle(200);
        while (!settle.hasExpired()) {
            bytes += m_far.readAll();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_far.waitForReadyRead(10);
        }
        return bytes + m_far.readAll();
    }

    static bool until(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

private:
    QTcpServer m_server;
    QTcpSocket m_far;
    std::unique_ptr<QTcpSocket> m_near;
};

// A frame: the 4-byte big-endian length, then the text.
inline QByteArray frame(const QByteArray& text)
{
    const quint32 n = quint32(text.size());
    QByteArray bytes;
    bytes.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return bytes + text;
}

} // namespace hxtest
