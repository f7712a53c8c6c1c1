#pragma once
// An HTTPS server on loopback for the REST clients' tests: a python3 http.server with ssl
// (tests/peers/recording-https-server) that records method, target (path and query as sent),
// headers and body of every request and answers from a scripted table. Its certificate is
// issued for "localhost" and 127.0.0.1 by a CA of its own (caCertificate()).

#include "support/CertFactory.h"
#include "support/Peer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include <memory>

namespace hxtest {

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path with query, exactly as the client sent it (still percent-encoded)
    QList<QPair<QByteArray, QByteArray>> headers; // in the order sent
    QByteArray body;
    int clientPort = 0; // tells the client's connections apart

    QByteArray path() const;  // the target up to "?"
    QByteArray query() const; // the target after "?" (empty without one)
    // The first header of that name (case-insensitive); null when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

struct ScriptedAnswer {
    // Which requests it answers: each non-empty field must match.
    QByteArray method;
    QByteArray target; // exact path with query
    QByteArray path;   // exact path, any query
    QByteArray bodyContains; // bytes the request body must hold
    // The answer.
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    // Held answers go out only after releaseHeld() (or 60 s): the request is recorded first.
    bool held = false;
    // Above 0: the body goes out chunked, this many bytes a chunk.
    int chunkSize = 0;
    // 0 or more: the whole length is announced, but the connection ends after this many bytes.
    int cutAfter = -1;
    // Above 0: the answer serves at most this many requests.
    int times = 0;
    // Above 0: after the answer the connection stays open, reading nothing, for this long and
    // is then closed without notice.
    int lingerCloseMs = 0;

    // A JSON answer with "Content-Type: application/json".
    static ScriptedAnswer json(const QByteArray& method, const QByteArray& path, int status, const QByteArray& body);
};

class RecordingHttpsServer {
public:
    RecordingHttpsServer();
    ~RecordingHttpsServer();

    bool started() const;
    QString error() const { return m_error; }
    int port() const;
    // "https://localhost:<port>/"
    QString baseUrl() const;
    QSslCertificate caCertificate() const { return m_ca.certificate(); }
    QSslCertificate serverCertificate() const { return m_server.certificate(); }

    // Answers are tried in the order added; without a match the server answers 404.
    void addAnswer(const ScriptedAnswer& answer);
    void clearAnswers();

    // Lets every held answer, waiting or still to come, go out.
    void releaseHeld();

    QList<RecordedRequest> requests() const;
    // Runs the event loop until at least `count` requests are recorded (bounded).
    bool waitForRequests(int count, int timeoutMs = 10000) const;

    // The REST clients start from the process's default TLS configuration: make it trust this
    // server's CA (the system's CAs stay).
    void trustInDefaultConfiguration() const;

    void stop();

private:
    void writeTable();

    QString m_error;
    std::unique_ptr<CertFactory> m_certs;
    IssuedCertificate m_ca;
    IssuedCertificate m_server;
    std::unique_ptr<Peer> m_peer;
    QList<ScriptedAnswer> m_answers;
};

} // namespace hxtest
