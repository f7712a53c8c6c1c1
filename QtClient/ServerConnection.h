#pragma once
// The client end of the request protocol to the management server and the relays. Least form:
// the flags the processing tick reads, the signals others connect to, the retry wait, and a
// reachability attempt on the server's endpoint that stands in for the logon until the request
// path arrives. Main thread.

#include "core/foundation/ucgid_t.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QObject>
#include <QString>

namespace msg {
class MessagingControllerBase;
}

namespace HX {

class ServerConnection : public QObject {
    Q_OBJECT
public:
    struct RetryMechanism {
        unsigned maxRetries;
        qint64 stepMs;
        qint64 maxDelayMs;
    };

    explicit ServerConnection(QObject* parent);

    void initServer(bool imagingMode, int lastModelVersion, msg::MessagingControllerBase* controller);
    msg::MessagingControllerBase* messagingController() const { return m_messaging; }

    // True when the caller shall try again on the same upstream.
    bool wait_for_retry(unsigned attempt, const RetryMechanism& mechanism, const char* name, const QString& reason,
                        bool retry);
    // "host:port" of the upstream in use.
    QString currentUpstream() const;
    // Tries the server's endpoint, retrying as a request does; true when it answered.
    bool reachServer();
    void sendFailedStatusUpdates();

    bool archived_ = false;
    bool blocked_ = false;
    bool busy_ = false;
    // Whether the server allows the collection of user data (true until it says otherwise).
    bool allowUserDataCollection_ = true;

public Q_SLOTS:
    void runBlockerScriptWithoutCache();

Q_SIGNALS:
    void mdmSettingsChanged(const gpb_server::DjangoServerData& settings);
    void userIdChanged(ucgid_t id);
    void connectionLost();
    void serverContacted();
    void serverConnectionAttempted();

private:
    msg::MessagingControllerBase* m_messaging = nullptr;
};

} // namespace HX
