#pragma once
// One outbound TLS connection to an update controller: announces the client id, then answers
// the legacy status protocol's requests that arrive on it. Outgoing messages are queued whole
// and written as fast as the socket takes them. Status-server thread only.

#include "QtClient/status/StatusServerRequestExecutor.h"

#include <QAbstractSocket>
#include <QByteArrayList>
#include <QObject>
#include <QVariantMap>

namespace HX {

class StatusConnectionHandler : public QObject {
    Q_OBJECT
public:
    // Requests announcing a longer payload close the connection.
    static constexpr quint32 kMaxPayloadLength = 1048576;

    explicit StatusConnectionHandler(RequestExecutorFactory factory = defaultRequestExecutorFactory,
                                     QObject* parent = nullptr);
    ~StatusConnectionHandler() override;

    void connectToServer(const QString& hostName, quint16 port);
    // Adopts the socket (as a child) and follows its notifications.
    void setSocket(QAbstractSocket* socket);
    QAbstractSocket* socket() const { return m_socket; }

    void sendJSONMessage(int code, const QVariantMap& map);
    void sendReply(const MonitorReply& reply, const QByteArray& payload);
    void sendRawMessage(const QByteArray& message);
    void closeConnection();

private Q_SLOTS:
    void onReadyRead();
    void onBytesWritten();
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void writeNextChunk();

private:
    RequestExecutorFactory m_factory;
    QAbstractSocket* m_socket = nullptr;
    QByteArrayList m_queue;
    qint32 m_written = 0;
};

} // namespace HX
