/*
 * Keeps the machine fingerprint in the system settings store with a copy in memory, and decides
 * when a stored one has to be replaced. A read takes the cached or stored value, tests it against
 * the known bad ones, and generates and stores a new one when nothing usable is left. The
 * generated value is also recorded under a second key, by which a later read recognises it as its
 * own. Two locks are involved: the check lock is taken first and the cache lock inside it, and
 * that order has to be kept.
 */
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

// Compared by isKnownBuggyFingerprint; computed once, on first use.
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

// An empty cache means not read yet, so while the store holds no value each call goes back to it.
QString FingerprintHandler::getStoredFingerprint()
{
    QMutexLocker lock(&m_mutex);
    if (m_fingerprint.isEmpty())
        m_fingerprint = HxSettings::systemStore(m_organization, m_application)->value(m_key).toString();
    return m_fingerprint;
}

// Store and cache change under one lock, so a reader cannot pick up the old stored value after the
// new one was set.
void FingerprintHandler::setStoredFingerprint(const QString& fingerprint)
{
    QMutexLocker lock(&m_mutex);
    setStoredValue(m_key, fingerprint);
    m_fingerprint = fingerprint;
}

QString FingerprintHandler::storedValue(const QString& key)
{
    return HxSettings::systemStore(m_organization, m_application)->value(key).toString();
}

// Takes no lock itself: setStoredFingerprint calls it with m_mutex held, and locking that mutex
// again here would deadlock.
void FingerprintHandler::setStoredValue(const QString& key, const QString& value)
{
    const QString path = HxSettings::systemStorePath(m_organization, m_application);
    HxSettings::prepareFile(path, 0644);
    auto settings = HxSettings::plistFile(path);
    settings->setValue(key, value);
    settings->sync();
}

// An empty text is stored rather than the key removed; readers treat both as no fingerprint.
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

// Outside imaging mode just the two digests count as wrong. In imaging mode a value such as "abc"
// is wrong as well, for want of the prefix.
bool ClientFingerprint::isKnownBuggyFingerprint(const QString& fingerprint, bool imagingMode)
{
    if (imagingMode && !fingerprint.startsWith(QLatin1String("ryx-"), Qt::CaseSensitive))
        return true;
    return fingerprint == macEmptyFingerprint() || fingerprint == winEmptyFingerprint();
}

bool ClientFingerprint::isOwnGenerated(const QString& stored)
{
    // The mode is passed as false on purpose: with imaging on, the missing prefix would condemn
    // the very values this method is there to rescue.
    if (isKnownBuggyFingerprint(stored, false) || stored != storedValue(QString::fromLatin1(kGeneratedKey)))
        return false;
    // One made from a serial number must be this machine's: an image copied from another keeps
    // the other's, record and all.
    return machineSerialNumber().isEmpty() || stored == generate();
}

QString ClientFingerprint::getMachineFingerprint()
{
    // One reader at a time checks and replaces, so a wrong value is replaced (and said) once.
    QMutexLocker lock(&m_checkLock);
    QString stored = getStoredFingerprint();
    const bool imaging = RunMode::imaging;
    // The mode is part of the test because a value found good in normal mode can be wrong once
    // imaging is on.
    if (!stored.isEmpty() && stored == m_checked && imaging == m_checkedImaging)
        return stored;
    if (!stored.isEmpty() && isKnownBuggyFingerprint(stored, imaging) && !isOwnGenerated(stored)) {
        LOG_FATAL("Detected a known bad stored fingerprint: %1. A new fingerprint will generated.", stored);
        stored.clear();
    }
    if (stored.isEmpty()) {
        stored = generate();
        // The record goes first. If the program stops between the two writes, the next read still
        // finds no good fingerprint and generates again; the other way round, imaging mode would
        // meet a value without its record and discard it.
        setStoredValue(QString::fromLatin1(kGeneratedKey), stored);
        setStoredFingerprint(stored);
    }
    m_checked = stored;
    m_checkedImaging = imaging;
    return stored;
}

QString ClientFingerprint::generate()
{
    return generateMachineFingerprint();
}

} // namespace HX
