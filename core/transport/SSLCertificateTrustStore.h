#pragma once
// A watched folder of CA certificates (PEM or DER files) whose content is merged into the
// process-wide default TLS configuration: certificates added to the folder are trusted by every
// TLS connection opened afterwards, certificates removed from it are no longer trusted.
// Lives in the main thread.

#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <memory>

class QFileSystemWatcher;

class SSLCertificateTrustStore : public QObject {
    Q_OBJECT
public:
    // Creates the folder when it is missing and loads it once.
    SSLCertificateTrustStore(QObject* parent, const QString& path);
    ~SSLCertificateTrustStore() override;

    const QSet<QSslCertificate>& certificates() const { return m_certificates; }

public Q_SLOTS:
    void update();

Q_SIGNALS:
    void updated(const QSslConfiguration& configuration);

private:
    QSet<QSslCertificate> m_certificates;
    QString m_path;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};
