/*
 * Keeps the default TLS configuration in step with a folder of CA certificates. Construction and
 * every reported folder change run update(), which reads the folder anew, compares the result with
 * the set of the previous run and changes the default configuration by the difference.
 * m_certificates and m_refusals carry the state from one run to the next. The updated signal comes
 * last, once the new default is in place.
 */
#include "core/transport/SSLCertificateTrustStore.h"

#include "core/foundation/ExecutableTrust.h"
#include "core/foundation/Logger.h"
#include "core/transport/CertificateFunctions.h"
#include "core/transport/DistrustedCaCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QThread>

#include <exception>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

SSLCertificateTrustStore::SSLCertificateTrustStore(QObject* parent, const QString& path)
    : QObject(parent)
    , m_path(path)
    , m_watcher(std::make_unique<QFileSystemWatcher>())
{
    // The watcher can only take a path that exists.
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

QSet<QSslCertificate> SSLCertificateTrustStore::readFolder(QSet<QString>& refusals) const
{
    QSet<QSslCertificate> folderSet;
    const QDir folder(m_path);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        // Every file is trusted as a CA: another account must not be able to put one there.
        HX::TrustedExecutable opened;
        if (std::optional<QString> why = HX::openTrustedExecutable(folder.filePath(name), opened)) {
            refusals.insert(*why);
            continue;
        }
        // Read where it was judged, not looked up again by path.
        const int fd = ::openat(opened.folder(), opened.name().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        QFile file;
        // With AutoCloseHandle the QFile owns fd once open succeeds; after a failure it is still
        // ours to close.
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            continue;
        }
        const QByteArray data = file.readAll();
        // The format is not told by the file name: both readers are tried, and the one that does
        // not fit adds nothing.
        QList<QSslCertificate> found = QSslCertificate::fromData(data, QSsl::Pem);
        found += QSslCertificate::fromData(data, QSsl::Der);
        for (const QSslCertificate& certificate : std::as_const(found)) {
            if (isCa(certificate))
                folderSet.insert(certificate);
        }
    }
    return folderSet;
}

void SSLCertificateTrustStore::update()
{
    try {
        QSet<QString> refusals;
        const QSet<QSslCertificate> folderSet = readFolder(refusals);
        for (const QString& why : std::as_const(refusals)) {
            if (!m_refusals.contains(why))
                LOG_FATAL("SSLCertificateTrustStore refuses CA certificates that another account could have placed: %1", why);
        }
        m_refusals = refusals;

        // If the last run had A and B and the folder now holds B and C, A is removed and C is
        // added; B stays because the default configuration already has it.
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

        // Filtered last, so a distrusted CA is dropped wherever it came from: the folder, the
        // system or the earlier configuration.
        configuration.setCaCertificates(HX::withoutDistrustedCaCertificates(trusted.values()));
        QSslConfiguration::setDefaultConfiguration(configuration);
        Q_EMIT updated(configuration);
    } catch (const std::exception& error) {
        // Qt does not support exceptions leaving a slot, so they end here.
        LOG_FATAL("[SSLCertificateTrustStore::update] %1", QString::fromUtf8(error.what()));
    }
}
