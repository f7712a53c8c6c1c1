/*
 * Stands in for the platform's services with values set by the test, and logs what the code under
 * test does with file flags, certificates and URLs. Immutable flags live in a set of paths and are
 * not applied to the disk, though the files must really exist. Calls that name a file by directory
 * descriptor and name first go through resolve(), which turns the pair into one clean absolute
 * path, the form the sets are compared in. The mutex guards all of this state but is released
 * while the test's hook runs.
 */
#include "support/FakePlatformServices.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hxtest {
namespace {
// Uses lstat, so a symbolic link counts as existing even if its target is gone, and the link
// itself is what is checked.
bool existsNoFollow(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
} // namespace

FakePlatformServices::FakePlatformServices(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installPlatformServices(this);
}

FakePlatformServices::~FakePlatformServices()
{
    if (m_installed)
        HX::installPlatformServices(nullptr);
}

void FakePlatformServices::setHasPlatformExpertDevice(bool has)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hasDevice = has;
}

void FakePlatformServices::setProperty(const QString& key, const HX::PlatformPropertyValue& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_properties.insert(key, value);
}

void FakePlatformServices::setLocaleName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_locale = name;
}

void FakePlatformServices::lock(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleaned to match what resolve() yields: "/t/./a/" becomes "/t/a". A relative path is not
    // made absolute here, so pass an absolute one or it will not match.
    m_locked.insert(QDir::cleanPath(path));
}

bool FakePlatformServices::isLocked(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locked.contains(QDir::cleanPath(path));
}

QSet<QString> FakePlatformServices::lockedPaths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locked;
}

void FakePlatformServices::failSettingFlag(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Affects setImmutableFlag in both directions, and unlockedPaths leaves such paths out;
    // queries still answer.
    m_failing.insert(QDir::cleanPath(path));
}

void FakePlatformServices::addUnmountableVolume(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unmountable.append(QDir::cleanPath(folder));
}

void FakePlatformServices::setBeforeFlagAccess(std::function<void(const QString&)> hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty function removes the hook.
    m_hook = std::move(hook);
}

QList<FakePlatformServices::FlagCall> FakePlatformServices::flagCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

// Lists the requests to clear a flag in call order, so a path cleared twice appears twice. Paths
// are filtered by the failing set as it stands now, not as it stood at the time of the call.
QStringList FakePlatformServices::unlockedPaths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList paths;
    for (const FlagCall& call : m_calls)
        if (call.kind == FlagCall::Set && !call.value && !m_failing.contains(call.path))
            paths.append(call.path);
    return paths;
}

bool FakePlatformServices::hasPlatformExpertDevice()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasDevice;
}

HX::PlatformPropertyValue FakePlatformServices::platformExpertProperty(const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown key gives a default-constructed value.
    return m_properties.value(key);
}

QString FakePlatformServices::localeName()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_locale;
}

// Must be called without the mutex held, since it takes the lock itself.
void FakePlatformServices::beforeAccess(const QString& path)
{
    std::function<void(const QString&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The hook is copied under the lock and called after it is released. It may therefore call
        // lock(), failSettingFlag() or even replace itself; with the mutex held those calls would
        // deadlock.
        hook = m_hook;
    }
    if (hook)
        hook(path);
}

std::optional<bool> FakePlatformServices::immutableFlag(int dirFd, const QByteArray& name)
{
    const QString path = resolve(dirFd, name);
    // Comes before the lock and the existence check, so a hook can remove the file or change its
    // flag and this query already sees the result.
    beforeAccess(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged even if the file turns out to be missing. The false is a filler, as a query carries
    // no value to set.
    m_calls.append({FlagCall::Query, path, false});
    if (!existsNoFollow(path))
        return std::nullopt;
    return m_locked.contains(path);
}

bool FakePlatformServices::setImmutableFlag(int dirFd, const QByteArray& name, bool immutable)
{
    const QString path = resolve(dirFd, name);
    beforeAccess(path);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The attempt is logged before it can fail, so flagCalls() holds refused changes too.
    m_calls.append({FlagCall::Set, path, immutable});
    if (!existsNoFollow(path) || m_failing.contains(path))
        return false;
    // Setting a flag that is already set, or clearing one that is not, succeeds and leaves the set
    // as it was.
    if (immutable)
        m_locked.insert(path);
    else
        m_locked.remove(path);
    return true;
}

std::optional<bool> FakePlatformServices::volumeIsUnmountable(int dirFd, const QByteArray& name)
{
    // Unlike the two flag methods, this neither runs the hook nor adds to the call log.
    const QString path = resolve(dirFd, name);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!existsNoFollow(path))
        return std::nullopt;
    // The separator keeps siblings apart: with "/mnt/a" registered, "/mnt/a" and "/mnt/a/x" match,
    // but "/mnt/ab" does not.
    for (const QString& folder : m_unmountable)
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

void FakePlatformServices::addRegistryEntry(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates an empty entry if there is none and leaves an existing one alone. An
    // entry without properties still counts as present in registryEntryProperty.
    m_registry[path];
}

void FakePlatformServices::setRegistryProperty(const QString& path, const QString& key,
                                               const HX::PlatformPropertyValue& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Creates the entry when needed, so addRegistryEntry need not be called first.
    m_registry[path].insert(key, value);
}

std::optional<HX::PlatformPropertyValue> FakePlatformServices::registryEntryProperty(const QString& path,
                                                                                    const QString& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto entry = m_registry.constFind(path);
    // No value means that the entry is missing; an existing entry without this key gives a
    // default-constructed value instead.
    if (entry == m_registry.constEnd())
        return std::nullopt;
    return entry->value(key);
}

void FakePlatformServices::setComputerName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_computerName = name;
}

void FakePlatformServices::setConsoleUserName(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_consoleUser = name;
}

void FakePlatformServices::setPreferredLanguages(const QStringList& languages)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_languages = languages;
}

void FakePlatformServices::setTrustResult(TrustResult result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trustResult = result;
}

QList<QByteArray> FakePlatformServices::trustedCertificates() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_certificates;
}

void FakePlatformServices::setOpenUrlResult(bool result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openUrlResult = result;
}

QList<QUrl> FakePlatformServices::openedUrls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openedUrls;
}

QString FakePlatformServices::computerName()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_computerName;
}

QString FakePlatformServices::consoleUserName()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_consoleUser;
}

QStringList FakePlatformServices::preferredLanguages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_languages;
}

HX::PlatformServices::TrustResult FakePlatformServices::addTrustedCertificate(const QByteArray& der)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded whatever result is configured, so a test can check the certificate passed in even
    // when trust is refused.
    m_certificates.append(der);
    return m_trustResult;
}

bool FakePlatformServices::openUrl(const QUrl& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded even when the configured result is false.
    m_openedUrls.append(url);
    return m_openUrlResult;
}

// Reads no member state, so callers run it before taking the lock.
QString FakePlatformServices::resolve(int dirFd, const QByteArray& name)
{
    const QString relative = QFile::decodeName(name);
    // Follows the convention of the *at system calls: the name is relative to the current
    // directory, and an absolute name stands as it is.
    if (dirFd == AT_FDCWD)
        return QDir::cleanPath(QDir::current().absoluteFilePath(relative));
    char target[4096] = {};
    // On Linux this link names the folder behind an open descriptor, with symbolic links already
    // resolved. A test that reaches a folder through a link must therefore register its real path.
    // readlink adds no terminator, which is why the length is used below.
    const ssize_t length = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(dirFd)).constData(), target,
                                      sizeof target - 1);
    const QString folder = length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString();
    // Cleaning works on the text alone: folder "/t" and name "a/../b" give "/t/b". A link in the
    // last part is not followed, in keeping with the lstat check.
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

} // namespace hxtest
