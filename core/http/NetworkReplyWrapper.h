#pragma once
// One HTTP exchange: one logical request over several tries (retries of network errors) and
// hops (redirects). Created in the caller's thread, then lives in the network thread: writes
// the body of successful replies into the sink (holding at most kReadBufferSize ahead of a sink
// that falls behind), checks that a resumed download continues where
// the sink ends, retries, follows redirects, fills the record, has JSON parsed on the pool,
// emits finished exactly once and deletes itself.

#include "core/http/NetworkReply.h"
#include "core/http/SharedHttpData.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QSslSocket>

#include <memory>

class QNetworkAccessManager;

namespace NetworkPrivate {

class NetworkReplyWrapper : public QObject {
    Q_OBJECT
public:
    NetworkReplyWrapper(const SharedHttpData& body, std::shared_ptr<QIODevice> sink);
    ~NetworkReplyWrapper() override;

    // Attaches the Qt reply of a new try.
    void setReply(QNetworkReply* reply);

    // Whether a request to this URL can go out: an http or https URL must name a host.
    static bool namesAHost(const QUrl& url);
    // Ends an exchange whose URL names no host (nothing configured yet) with a host-not-found
    // record, without a Qt reply: Qt's connection races its host look-up against its socket's
    // there and may never finish the reply, which would hold a blocking caller for good.
    void finishUnsent(const QNetworkRequest& request);

    static bool retriableError(QNetworkReply::NetworkError error);
    // A request that carries this attribute (true) gets one try: a caller that has somewhere
    // else to go (a relay's fallback) leaves after the first network error.
    static constexpr QNetworkRequest::Attribute kSingleTryAttribute =
        QNetworkRequest::Attribute(QNetworkRequest::User + 0x4459);
    // A request that carries this attribute (bytes per second) is given up once its body has come
    // below that rate on average for twice its transfer time-out (Qt's inactivity bound, which a
    // trickle never reaches), counted from the last moment it was at the rate: a relay that
    // crawls is left as its sockets are. The record then says so, as a time-out.
    static constexpr QNetworkRequest::Attribute kProgressFloorAttribute =
        QNetworkRequest::Attribute(QNetworkRequest::User + 0x445A);
    static NetworkReply parseJson(const NetworkReply& record);
    void setNetReply(const NetworkReply& record);

    const SharedHttpData& body() const { return m_body; }
    bool hasSink() const { return m_record.sink != nullptr; }

    bool truncateSinkTo(qint64 size);
    bool resetStreamToOrigin();
    bool alignStreamToBody();

    // Delay between tries (1 s); tests shorten it.
    static void setRetryDelayMs(int milliseconds);
    static int retryDelayMs();
    // Redirect hops followed before the exchange gives up.
    static constexpr int kMaxRedirects = 10;
    // What a reply with a sink may hold ahead of it, and the size of each write into it.
    static constexpr qint64 kReadBufferSize = 2 << 20;
    static constexpr qsizetype kSinkChunkSize = 256 << 10;

public Q_SLOTS:
    // The receiver of an asynchronous verb is gone: abort, the callback never runs.
    void clearNetworkReplyAndFinish();

Q_SIGNALS:
    void finished(NetworkReply reply);

private:
    void handleFinished();
    void handleReplyDestroyed();
    void handleJsonParsingFinished();
    void handleReadyRead();
    void handleSslErrors(const QList<QSslError>& errors);
    void resend(QNetworkRequest request);
    void fillRecord();
    bool writeToSink(const char* data, qint64 length);
    bool drainIntoSink();
    // Counts what came against the request's floor; false once the transfer crawled.
    bool aboveFloor(qint64 received);

    QNetworkReply* reply = nullptr;
    SharedHttpData m_body;
    NetworkReply m_record;
    QFutureWatcher<NetworkReply> m_parseWatcher{this}; // a child, so it moves with the exchange
    QElapsedTimer m_timer;
    qint64 origin = -1;
    bool sinkAtEnd = false;
    bool aligned = false;
    bool rangeDropped = false;
    bool sinkRestoreFailed = false;
    bool m_cancelled = false;
    int m_redirects = 0;
    QByteArray m_chunk;            // reused for every write into the sink
    QString m_sinkWriteError;      // set when a write into the sink failed
    QString m_refusedRedirect;     // set when a redirect was not followed
    QNetworkReply::NetworkError m_refusedRedirectError = QNetworkReply::NoError;
    qint64 m_floorRate = 0;        // bytes per second; 0: no floor
    qint64 m_floorWindowMs = 0;
    QElapsedTimer m_floorSince;    // the last moment the transfer was at its floor
    qint64 m_floorBytes = 0;       // received since then
    qint64 m_drained = 0;          // what the last drain put into the sink
    QString m_crawled;             // set when the transfer fell below its floor
};

// Sends the form, else the body device, else an empty body, always as a custom verb.
QNetworkReply* sendNAMCustomRequest(QNetworkAccessManager* manager, const QNetworkRequest& request,
                                    const QByteArray& verb, const SharedHttpData& body);

// 0: ignore the TLS errors; 1 or 2: keep them (the handshake fails).
int sslErrorPolicy(QSslSocket::PeerVerifyMode mode, const QList<QSslError>& errors);

} // namespace NetworkPrivate
