#pragma once
// The reply of our own download path: a GET into a sink spoken as HTTP/1.1 over a plain TCP
// connection or our own TLS channel (HX::TlsChannel), driven by the network thread's event
// loop. Qt's HTTP stack reads on a thread of its own and hands every block over as a queued
// signal; this reply reads nothing until the exchange asks and then reads straight from the
// connection into the exchange's buffer, so a download holds no more than one TLS record and
// runs at the speed of the connection.
//
// To the exchange it is a QNetworkReply like any other (status and reason attributes, raw
// headers, redirect target, cookies into the access manager's jar, errors as Qt names them,
// sslErrors() and ignoreSslErrors(), readyRead() and finished()), so every rule of the exchange
// (TLS policy and pinning, retries, redirects kept to their origin, resume checks, error
// bodies, the sink) applies unchanged. Bodies of 2xx answers are read only on demand; others
// are kept for the record. A connection that ends its answer cleanly goes to the manager's
// idle connections (DownloadConnections) for the next download of the same identity.
//
// Lives in the network thread; a child of its access manager, as Qt's replies are.

#include "core/http/HttpResponseReader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;
class QSocketNotifier;

namespace HX {
class TlsChannel;
}

namespace NetworkPrivate {

class DownloadReply : public QNetworkReply {
    Q_OBJECT
public:
    // The request attribute with which the worker marks a GET that carries a sink.
    static constexpr QNetworkRequest::Attribute kDownloadAttribute =
        QNetworkRequest::Attribute(QNetworkRequest::User + 0x4458);

    // Whether this path can take the request: a marked GET over http or https without
    // credentials in the URL, no proxy for it, and a TLS configuration the channel honours.
    static bool accepts(QNetworkAccessManager* manager, const QNetworkRequest& request, const QByteArray& verb);
    // The process-wide switch (on by default); off sends every request through Qt.
    static void setEnabled(bool on);
    static bool enabled();
    // Replies made so far in the process: tests and benchmarks see which path a request took.
    static quint64 madeCount();

    DownloadReply(QNetworkAccessManager* manager, const QNetworkRequest& request);
    ~DownloadReply() override;

    QNetworkAccessManager* accessManager() const { return m_manager; }
    QSslCertificate peerCertificate() const { return m_peerCertificate; }

    void abort() override;
    void ignoreSslErrors() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }
    void setReadBufferSize(qint64 size) override;

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;

private:
    enum class Phase { Resolving, Connecting, Handshaking, Sending, ReadingHead, ReadingBody, Done };
    using Pull = HttpResponseReader::Pull;
    class Connection;

    void start();
    void open();
    bool reuseIdleConnection();
    bool retryOnFreshConnection();
    void keepConnection();
    void watch(int descriptor);
    void lookedUp(const QList<QHostAddress>& addresses);
    void connectNext();
    void handleWritable();
    void handleReadable();
    void handshakeStep();
    void sendStep();
    void readHead();
    void applyHead();
    void readKeptBody();
    void readFailed(Pull state);
    void progress();
    void checkShutdown();

    qint64 connectionRead(char* data, qint64 maximum, Pull* state);
    qint64 connectionWrite(const char* data, qint64 length, Pull* state);
    void waitFor(bool readable);

    void fail(QNetworkReply::NetworkError code, const QString& text);
    void finishSoon();
    void finish();
    void closeConnection();

    QPointer<QNetworkAccessManager> m_manager;
    Phase m_phase = Phase::Resolving;
    QList<QHostAddress> m_addresses;
    int m_lookupId = -1;
    int m_descriptor = -1;
    int m_lastConnectError = 0;
    QString m_peerName;
    QString m_origin;
    bool m_tls = false;
    bool m_reused = false;
    std::unique_ptr<HX::TlsChannel> m_channel;
    std::unique_ptr<Connection> m_connection;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer m_transferTimer;
    QTimer m_shutdownTimer;

    QByteArray m_requestBytes;
    qsizetype m_requestSent = 0;
    HttpResponseReader m_reader;
    bool m_passThrough = false;
    QByteArray m_kept;         // the body of an answer that is not a success
    qsizetype m_keptPos = 0;

    bool m_ignoreAll = false;
    QList<QSslError> m_ignored;
    QSslCertificate m_peerCertificate;
    bool m_finishQueued = false;
    QNetworkReply::NetworkError m_pendingError = QNetworkReply::NoError;
    QString m_pendingErrorText;
    QNetworkReply::NetworkError m_connectionError = QNetworkReply::NoError; // set by a failed read
    QString m_connectionErrorText;
};

} // namespace NetworkPrivate
