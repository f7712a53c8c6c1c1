/*
 * Turns bytes from local-socket connections into requests, finds a handler by path and then
 * method, and writes back what it returns. Each readyRead peeks at everything received so far and
 * parses it again from the start, so no half-parsed state is kept between notifications. The bytes
 * are consumed only once a request is complete. Routes and the bound server are the state all
 * connections share, while a property on each socket records that it has had its answer.
 */
#include "QtClient/status/LocalHttpServer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

namespace HX {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    default: return "Unknown";
    }
}

} // namespace

// Leaves status untouched when more bytes are needed, so the caller must pass it in as 0 to tell
// waiting from refusal. The request is written only on success.
bool LocalHttpServer::parseRequest(const QByteArray& buffer, LocalHttpRequest& request, int& status)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (buffer.size() > LocalHttpServer::kMaxHeaderBytes)
            status = 400;
        return false;
    }
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
        status = 400;
        return false;
    }
    LocalHttpRequest parsed;
    parsed.method = requestLine.at(0);
    parsed.path = requestLine.at(1);
    const qsizetype query = parsed.path.indexOf('?');
    if (query >= 0)
        parsed.path.truncate(query);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            status = 400;
            return false;
        }
        parsed.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // The body is measured by Content-Length alone, so a transfer coding could not be delimited
    // here.
    if (parsed.headers.contains("transfer-encoding")) {
        status = 400;
        return false;
    }
    qsizetype length = 0;
    if (parsed.headers.contains("content-length")) {
        bool ok = false;
        length = parsed.headers.value("content-length").toLongLong(&ok);
        // For example "12a" and "-1" give 400, while 1048577, one byte over the limit, gives 413.
        if (!ok || length < 0) {
            status = 400;
            return false;
        }
        if (length > LocalHttpServer::kMaxBodyBytes) {
            status = 413;
            return false;
        }
    }
    // The 4 is the blank line's CR LF CR LF: with headerEnd 50 and length 10, the buffer must hold
    // 64 bytes.
    if (buffer.size() - headerEnd - 4 < length)
        return false;
    parsed.body = buffer.mid(headerEnd + 4, length);
    request = parsed;
    return true;
}

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent)
{
}

void LocalHttpServer::route(const QByteArray& method, const QByteArray& path, Handler handler)
{
    m_routes[path].insert(method, std::move(handler));
}

void LocalHttpServer::bind(QLocalServer* server)
{
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &LocalHttpServer::handleNewConnection);
}

QByteArray LocalHttpServer::serialize(const LocalHttpResponse& response)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\n";
    if (!response.contentType.isEmpty())
        bytes += "Content-Type: " + response.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    bytes += response.body;
    return bytes;
}

void LocalHttpServer::handleNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { handleReadyRead(socket); });
        // The socket is the timer's context, so deleting it first cancels the call. An answer does
        // not stop the timer.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that came before the connection above was made may bring no further readyRead, so
        // they are handled at once.
        if (socket->bytesAvailable() > 0)
            handleReadyRead(socket);
    }
}

void LocalHttpServer::handleReadyRead(QLocalSocket* socket)
{
    // Bytes arriving after the answer are drained and dropped.
    if (socket->property("hxAnswered").toBool()) {
        socket->readAll();
        return;
    }
    // What has arrived so far stays in the socket until the request is whole.
    const QByteArray buffer = socket->peek(kMaxHeaderBytes + kMaxBodyBytes + 4);
    LocalHttpRequest request;
    int status = 0;
    if (!parseRequest(buffer, request, status)) {
        if (status != 0)
            answer(socket, LocalHttpResponse{status, {}, {}});
        return;
    }
    socket->readAll();
    const auto byPath = m_routes.constFind(request.path);
    if (byPath == m_routes.constEnd() || !byPath->contains(request.method)) {
        answer(socket, LocalHttpResponse{404, {}, {}});
        return;
    }
    answer(socket, byPath->value(request.method)(request));
}

void LocalHttpServer::answer(QLocalSocket* socket, const LocalHttpResponse& response)
{
    socket->setProperty("hxAnswered", true);
    socket->write(serialize(response));
    // Closes only after the pending bytes have been written, so the answer is not cut short.
    socket->disconnectFromServer();
}

} // namespace HX
