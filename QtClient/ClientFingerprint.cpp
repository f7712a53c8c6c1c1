#include "QtClient/ClientFingerprint.h"

#include "QtClient/HxSettings.h"

#include "core/foundation/MachineIdentity.h"

#include <QMutexLocker>

namespace HX {

FingerprintHandler::FingerprintHandler(QSettings::Scope scope, QString organization, QString application, QString key)
    : m_scope(scope)
    , m_organization(std::move(organization))
    , m_application(std::move(application))
    , m_key(std::move(key))
{
}

FingerprintHandler::~FingerprintHandler() = default;

QString FingerprintHandler::getStoredFingerprint()
{
    QMutexLocker lock(&m_mutex);
    if (m_fingerprint.isEmpty())
        m_fingerprint = HxSettings::systemStore(m_organization, m_application)->value(m_key).toString();
    return m_fingerprint;
}

void FingerprintHandler::setStoredFingerprint(const QString& fingerprint)
{
    QMutexLocker lock(&m_mutex);
    const QString path = HxSettings::systemStorePath(m_organization, m_application);
    HxSettings::prepareFile(path, 0644);
    auto settings = HxSettings::plistFile(path);
    settings->setValue(m_key, fingerprint);
    settings->sync();
    m_fingerprint = fingerprint;
}

void FingerprintHandler::clearStoredFingerprint()
{
    setStoredFingerprint(QString());
}

void FingerprintHandler::forgetCachedFingerprintForTests()
{
    QMutexLocker lock(&m_mutex);
    m_fingerprint.clear();
}

ClientFingerprint::ClientFingerprint()
    : FingerprintHandler(QSettings::SystemScope, QStringLiteral("Halvex"), QStringLiteral("Client"),
                         QStringLiteral("ClientMachineFingerprint"))
{
}

QString ClientFingerprint::getMachineFingerprint()
{
    QString stored = getStoredFingerprint();
    if (stored.isEmpty()) {
        stored = generate();
        setStoredFingerprint(stored);
    }
    return stored;
}

QString ClientFingerprint::generate()
{
    return generateMachineFingerprint();
}

} // namespace HX
