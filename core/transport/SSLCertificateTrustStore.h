#pragma once
// A watched folder of CA certificates (PEM or DER files) whose content is merged into the
// process-wide default TLS configuration: certificates added to the folder are trusted by every
// TLS connection opened afterwards, certificates removed from it are no longer trusted.
// Only files that no other account can write or replace count, as for a program root runs: a
// file, a link on the way or a folder above it that another account owns or may write is
// refused, and said once while it lasts. Lives in the main thread.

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
    // The CA certificates of the files that may be trusted; the reasons for the others go to
    // refusals.
    QSet<QSslCertificate> readFolder(QSet<QString>& refusals) const;

    QSet<QSslCertificate> m_certificates;
    QString m_path;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    // The refusals already logged; one that ends is said again if it comes back.
    QSet<QString> m_refusals;
};
