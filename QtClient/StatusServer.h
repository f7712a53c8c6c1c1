#pragma once
// The daemon's live status (the texts shown by the status protocol and the portal). Least form
// of the status server: it holds the texts and the port it was given; the status socket and
// the update-controller listener arrive with their own work. Any thread; locked.

#include <QMutex>
#include <QObject>
#include <QString>

namespace HX {

class StatusServer : public QObject {
    Q_OBJECT
public:
    static StatusServer* instance();

    void setStatusText(const QString& text);
    void setMoreDescriptiveStatusText(const QString& text);
    QString statusText() const;
    QString moreDescriptiveStatusText() const;
    // Restarts the status socket on the port (none for 0).
    void initWithPort(quint16 port);
    quint16 port() const;
    // Any thread: asks the status thread to connect to the update controller.
    void connectToUpdateController(const QString& host, quint16 port);
    QString updateController() const;
    void refreshLastSuccessfulConnection();
    // Tests only.
    void resetForTests();
    void refreshLastConnectionAttempt();
    void setConnectedToServer(bool connected);
    void setUpdatesFound(bool found);
    void setLastModelNumber(int modelNumber);
    bool connectedToServer() const;
    bool updatesFound() const;
    int lastModelNumber() const;

private:
    mutable QMutex m_mutex;
    QString m_statusText;
    QString m_moreDescriptiveStatusText;
    quint16 m_port = 0;
    QString m_updateController;
    bool m_connectedToServer = false;
    bool m_updatesFound = false;
    int m_lastModelNumber = 0;
};

} // namespace HX
