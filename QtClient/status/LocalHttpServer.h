#pragma once
// A small HTTP/1.1 layer over a local (Unix-domain) socket server: Qt's HTTP server binds only
// TCP. One request per connection (the answer says "Connection: close"); requests with a
// Content-Length body only. Lives in the thread of its local server.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace HX {

struct LocalHttpRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct LocalHttpResponse {
    int status = 200;
    QByteArray contentType; // empty: no body
    QByteArray body;
};

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<LocalHttpResponse(const LocalHttpRequest&)>;

    static constexpr qsizetype kMaxHeaderBytes = 16384;
    static constexpr qsizetype kMaxBodyBytes = 1048576;
    // A connection that has not sent its whole request by then is closed.
    static constexpr int kRequestTimeoutMs = 30000;

    explicit LocalHttpServer(QObject* parent = nullptr);

    void route(const QByteArray& method, const QByteArray& path, Handler handler);
    // Serves the connections of server from now on.
    void bind(QLocalServer* server);

    // The request at the start of buffer. Complete: true, request set. Not complete yet: false,
    // status 0. Not acceptable: false, status the answer's code (400, 413).
    static bool parseRequest(const QByteArray& buffer, LocalHttpRequest& request, int& status);
    // The answer's bytes, for the connection and for tests.
    static QByteArray serialize(const LocalHttpResponse& response);

private:
    void handleNewConnection();
    void handleReadyRead(QLocalSocket* socket);
    void answer(QLocalSocket* socket, const LocalHttpResponse& response);

    QLocalServer* m_server = nullptr;
    QHash<QByteArray, QHash<QByteArray, Handler>> m_routes; // path -> method -> handler
};

} // namespace HX
