#pragma once
// One request of the legacy status protocol in, one reply header and payload out. Shared by
// the legacy status socket and the update-controller connection; lives for one request on the
// status-server thread.

#include "core/foundation/records/MonitorReply.h"
#include "core/foundation/records/MonitorRequest.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace HX {

class StatusServer;

class StatusServerRequestExecutorInterface {
public:
    virtual ~StatusServerRequestExecutorInterface() = default;
    // False when nothing is to be sent (the request's magic is wrong, or it carries a password
    // from a peer whose tries pause), else true once the reply header and payload are ready.
    virtual bool handleRequest() = 0;
    virtual MonitorReply reply() const = 0;
    virtual QByteArray replyPayload() const = 0;
};

// The peer is the text that names the requester in log lines (its address and port).
using RequestExecutorFactory = std::function<std::unique_ptr<StatusServerRequestExecutorInterface>(
    const MonitorRequest&, const QByteArray&, const QString& peer)>;

// A new executor reporting on the status-server singleton.
std::unique_ptr<StatusServerRequestExecutorInterface>
defaultRequestExecutorFactory(const MonitorRequest& request, const QByteArray& payload, const QString& peer);

class StatusServerRequestExecutor : public StatusServerRequestExecutorInterface {
public:
    // Log replies carry at most this many bytes, the end of the file.
    static constexpr qint64 kMaxLogBytes = 2097152;

    StatusServerRequestExecutor(const MonitorRequest& request, QByteArray payload, StatusServer* statusServer,
                                QString peer = QString());

    bool handleRequest() override;
    MonitorReply reply() const override { return m_reply; }
    QByteArray replyPayload() const override { return m_replyPayload; }

    // The 27 preferences of the 'HxGP' reply, from the current configuration. The status
    // password is the protocol's only credential: the record carries it as an empty text.
    static QVariantMap preferenceRecord();

private:
    void sendStatus();
    void sendPreferences();
    void receivePreferences();
    void sendLogfile();
    void sendScriptLogfile();
    void setReplyPayload(const QVariantMap& map);
    void sendFileTail(const QString& path, const char* failureFormat);

    StatusServer* m_statusServer;
    QString m_peer;
    MonitorRequest m_request;
    QByteArray m_payload;
    MonitorReply m_reply;
    QByteArray m_replyPayload;
    bool m_unanswered = false;
};

} // namespace HX
