#pragma once
// The idle connections of the own download path, kept per access manager (that is, per
// client identity, as the worker keeps one manager per client certificate): downloads one
// after another to the same server go over the connection and handshake of the one before, as
// Qt's access manager reuses its connections. A connection is kept only after an answer that
// ended cleanly and lets the connection live on, for at most 30 seconds, and never one whose
// server has spoken or closed since. Lives in the network thread, a child of its manager.

#include <QElapsedTimer>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace HX {
class TlsChannel;
}

namespace NetworkPrivate {

class DownloadConnections : public QObject {
    Q_OBJECT
public:
    struct Connection {
        QString origin;                  // scheme, host, port and the name verified
        QSslConfiguration configuration; // the TLS settings it was opened and verified with
        int descriptor = -1;             // a plain connection's
        std::unique_ptr<HX::TlsChannel> channel; // a TLS connection (owns its descriptor)
        QSslCertificate peerCertificate;
        QElapsedTimer idle;
        ~Connection();
    };

    static constexpr int kIdleMs = 30000;
    static constexpr int kMaxIdle = 4;

    // The manager's pool, made on first use.
    static DownloadConnections* of(QNetworkAccessManager* manager);

    // An idle connection to that origin with the same TLS settings that still stands, or none.
    std::unique_ptr<Connection> take(const QString& origin, const QSslConfiguration& configuration);
    void put(std::unique_ptr<Connection> connection);

    explicit DownloadConnections(QObject* parent);
    ~DownloadConnections() override;

private:
    std::vector<std::unique_ptr<Connection>> m_idle;
};

} // namespace NetworkPrivate
