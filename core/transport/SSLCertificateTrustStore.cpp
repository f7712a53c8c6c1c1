#include "core/transport/SSLCertificateTrustStore.h"

#include "core/foundation/Logger.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/DistrustedCaCertificates.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QThread>

#include <exception>

SSLCertificateTrustStore::SSLCertificateTrustStore(QObject* parent, const QString& path)
    : QObject(parent)
    , m_path(path)
    , m_watcher(std::make_unique<QFileSystemWatcher>())
{
    QDir().mkpath(m_path);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
        // A file being written when the change is reported settles first.
        QThread::msleep(10);
        update();
    });
    if (m_watcher->addPath(m_path))
        LOG_INFO("SSLCertificateTrustStore initialized on path %1", m_path);
    else
        LOG_FATAL("SSLCertificateTrustStore failed to watch path %1", m_path);
    update();
}

SSLCertificateTrustStore::~SSLCertificateTrustStore() = default;

void SSLCertificateTrustStore::update()
{
    try {
        const QString pattern = QDir(m_path).filePath(QStringLiteral("*"));
        QList<QSslCertificate> found = QSslCertificate::fromPath(pattern, QSsl::Pem, QSslCertificate::PatternSyntax::Wildcard);
        found += QSslCertificate::fromPath(pattern, QSsl::Der, QSslCertificate::PatternSyntax::Wildcard);
        QSet<QSslCertificate> folderSet;
        for (const QSslCertificate& certificate : std::as_const(found)) {
            if (isCa(certificate))
                folderSet.insert(certificate);
        }

        const QSet<QSslCertificate> removed = m_certificates - folderSet;
        const QSet<QSslCertificate> added = folderSet - m_certificates;

        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QSet<QSslCertificate> trusted;
        const auto keep = [&](const QList<QSslCertificate>& certificates) {
            for (const QSslCertificate& certificate : certificates) {
                if (!removed.contains(certificate))
                    trusted.insert(certificate);
            }
        };
        keep(configuration.caCertificates());
        keep(QSslConfiguration::systemCaCertificates());
        trusted += added;

        m_certificates = folderSet;
        LOG_INFO("SSL trust store updated with %1 certificate(s).", m_certificates.size());

        configuration.setCaCertificates(HX::withoutDistrustedCaCertificates(trusted.values()));
        QSslConfiguration::setDefaultConfiguration(configuration);
        Q_EMIT updated(configuration);
    } catch (const std::exception& error) {
        LOG_FATAL("[SSLCertificateTrustStore::update] %1", QString::fromUtf8(error.what()));
    }
}
