#pragma once
// Holds the outbound connection to an update controller that the server asks for; lives in the
// status server's worker thread. Each request replaces the connection; it never reconnects on
// its own.

#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>

namespace HX {

class StatusConnectionHandler;

class UpdateControllerListener : public QObject {
    Q_OBJECT
public:
    UpdateControllerListener();
    ~UpdateControllerListener() override;

    // "host:port" of the last request; empty before the first. Any thread.
    QString target() const;
    // The current connection; none before the first request. Worker thread.
    StatusConnectionHandler* connection() const { return m_connection.get(); }

public Q_SLOTS:
    void connectToUpdateController(const QString& hostName, quint16 port);

private:
    mutable QMutex m_mutex;
    QString m_target;
    std::unique_ptr<StatusConnectionHandler> m_connection;
};

} // namespace HX
