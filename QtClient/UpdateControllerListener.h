#pragma once
// Holds the outbound connection to an update controller that the server asks for; lives in the
// status server's worker thread. Least form: it keeps the controller it was last asked to reach;
// the connection itself arrives with its own work.

#include <QMutex>
#include <QObject>
#include <QString>

namespace HX {

class UpdateControllerListener : public QObject {
    Q_OBJECT
public:
    UpdateControllerListener();
    ~UpdateControllerListener() override;

    // "host:port" of the last request; empty before the first. Any thread.
    QString target() const;

public Q_SLOTS:
    void connectToUpdateController(const QString& hostName, quint16 port);

private:
    mutable QMutex m_mutex;
    QString m_target;
};

} // namespace HX
