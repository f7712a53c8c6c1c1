#include "QtClient/server/ClientFingerprint.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/RunMode.h"

#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace HX {
namespace {

QMutex g_programFolderMutex;
QString& programFolderForTests()
{
    static QString folder;
    return folder;
}

const QString& macEmptyFingerprint()
{
    static const QString digest = Utilities::sha1(QByteArrayLiteral("1"));
    return digest;
}

const QString& winEmptyFingerprint()
{
    static const QString digest = Utilities::sha1(QByteArrayLiteral("2"));
    return digest;
}

} // namespace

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

QString FingerprintHandler::clearFingerprintMarkerPath()
{
    QString folder;
    {
        QMutexLocker lock(&g_programFolderMutex);
        folder = programFolderForTests();
    }
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return qstr("%1%2hxcld.clearfingerprint", folder, QStringLiteral("/"));
}

void FingerprintHandler::processClearFingerprintFile()
{
    const QString marker = clearFingerprintMarkerPath();
    if (!QFileInfo::exists(marker))
        return;
    LOG_INFO("file hxcld.clearfingerprint exists, will recompute fingerprint");
    // A marker that cannot be removed would clear the fingerprint at every logon.
    if (!QFile::remove(marker))
        LOG_WARN("[%1] Could not delete %2", "processClearFingerprintFile", marker);
    clearStoredFingerprint();
}

void FingerprintHandler::forgetCachedFingerprintForTests()
{
    QMutexLocker lock(&m_mutex);
    m_fingerprint.clear();
}

void FingerprintHandler::setProgramFolderForTests(const QString& folder)
{
    if (!isUnitTesting())
        return;
    QMutexLocker lock(&g_programFolderMutex);
    programFolderForTests() = folder;
}

ClientFingerprint::ClientFingerprint()
    : FingerprintHandler(QSettings::SystemScope, QStringLiteral("Halvex"), QStringLiteral("Client"),
                         QStringLiteral("ClientMachineFingerprint"))
{
}

bool ClientFingerprint::isKnownBuggyFingerprint(const QString& fingerprint, bool imagingMode)
{
    if (imagingMode && !fingerprint.startsWith(QLatin1String("ryx-"), Qt::CaseSensitive))
        return true;
    return fingerprint == macEmptyFingerprint() || fingerprint == winEmptyFingerprint();
}

QString ClientFingerprint::getMachineFingerprint()
{
    QString stored = getStoredFingerprint();
    if (!stored.isEmpty() && isKnownBuggyFingerprint(stored, RunMode::imaging)) {
        LOG_FATAL("Detected a known bad stored fingerprint: %1. A new fingerprint will generated.", stored);
        stored.clear();
    }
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
