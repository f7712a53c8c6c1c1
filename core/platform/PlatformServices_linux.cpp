// Linux answers to the macOS services: DMI and /etc/machine-id for the platform-expert device,
// the locale environment for the defaults system, FS_IMMUTABLE_FL for the locked flag,
// sysfs for removable volumes, hostnamed's files for the computer name, logind's seat state
// for the console user and the local CA folder for trusted certificates. Fixed paths resolve below the system root, so tests can hand in
// trees of their own.

#include "core/platform/PlatformServices.h"
#include "core/platform/LinuxSeat.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"
#include "core/foundation/Utilities.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSslCertificate>

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace HX {
namespace {

QString readTrimmed(const QString& fixedPath)
{
    QFile file(systemPath(fixedPath));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(4096)).trimmed();
}

// 32 lowercase hexadecimal digits, or empty when the file is missing or malformed.
QString machineId()
{
    static const QRegularExpression valid(QStringLiteral("^[0-9a-f]{32}$"));
    const QString id = readTrimmed(QStringLiteral("/etc/machine-id")).toLower();
    return valid.match(id).hasMatch() ? id : QString();
}

// Firmware that was never given a serial reports one of these; many machines share them.
bool isPlaceholderSerial(const QString& serial)
{
    static const QStringList placeholders = {
        QStringLiteral("none"), QStringLiteral("n/a"), QStringLiteral("not specified"),
        QStringLiteral("not applicable"), QStringLiteral("to be filled by o.e.m."),
        QStringLiteral("default string"), QStringLiteral("system serial number"),
        QStringLiteral("chassis serial number"), QStringLiteral("0123456789")};
    static const QRegularExpression zeros(QStringLiteral("^0*$"));
    return zeros.match(serial).hasMatch() || placeholders.contains(serial.toLower());
}

bool isPlaceholderUuid(const QString& uuid)
{
    static const QRegularExpression sameDigits(QStringLiteral("^(0|-)*$|^(F|-)*$"));
    return sameDigits.match(uuid).hasMatch();
}

QString serialNumber()
{
    const QString dmi = readTrimmed(QStringLiteral("/sys/class/dmi/id/product_serial"));
    if (!isPlaceholderSerial(dmi))
        return dmi;
    // No serial from the firmware (or not readable without root): a value derived from the
    // machine id keeps the machine's fingerprint stable without exposing the id itself.
    const QString id = machineId();
    if (id.isEmpty())
        return QString();
    const QByteArray mac = QMessageAuthenticationCode::hash(QByteArrayLiteral("halvex-platform-serial"),
                                                           id.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toHex().left(12)).toUpper();
}

QString platformUuid()
{
    const QString dmi = readTrimmed(QStringLiteral("/sys/class/dmi/id/product_uuid")).toUpper();
    if (!dmi.isEmpty() && !isPlaceholderUuid(dmi))
        return dmi;
    const QString id = machineId().toUpper();
    if (id.isEmpty())
        return QString();
    return id.mid(0, 8) + QLatin1Char('-') + id.mid(8, 4) + QLatin1Char('-') + id.mid(12, 4) + QLatin1Char('-')
        + id.mid(16, 4) + QLatin1Char('-') + id.mid(20, 12);
}

PlatformPropertyValue textValue(const QString& text)
{
    PlatformPropertyValue value;
    if (!text.isEmpty()) {
        value.kind = PlatformPropertyValue::Kind::Text;
        value.text = text;
    }
    return value;
}

QMutex s_noticesMutex;
QSet<QString> s_missingFactsSaid;

// A fact the firmware tables give where the machine has them; a machine without (a container, a
// virtual machine) has none to give, which is said once per key and is no failure.
PlatformPropertyValue dmiValue(const QString& key, const QString& fixedPath)
{
    PlatformPropertyValue value = textValue(readTrimmed(fixedPath));
    if (value.kind == PlatformPropertyValue::Kind::Text)
        return value;
    {
        QMutexLocker lock(&s_noticesMutex);
        if (!s_missingFactsSaid.contains(key)) {
            s_missingFactsSaid.insert(key);
            LOG_INFO("[%1] This machine names no %2 (%3 is missing or empty); it is reported empty", "PlatformServices",
                     key, fixedPath);
        }
    }
    value.kind = PlatformPropertyValue::Kind::Unavailable;
    return value;
}

// Opens a file or folder for the flag ioctls; never a link, device or pipe.
int openForFlags(int dirFd, const QByteArray& name)
{
    struct stat before {};
    if (::fstatat(dirFd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        errno = ENOTSUP;
        return -1;
    }
    const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat after {};
    if (::fstat(fd, &after) != 0 || (!S_ISREG(after.st_mode) && !S_ISDIR(after.st_mode))) {
        ::close(fd);
        errno = ENOTSUP;
        return -1;
    }
    return fd;
}

// KEY=VALUE lines of the systemd state and configuration files.
QString keyValue(const QString& fixedPath, const QString& key)
{
    QFile file(systemPath(fixedPath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    const QByteArray prefix = key.toUtf8() + '=';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith(prefix)) {
            QString value = QString::fromUtf8(line.mid(prefix.size())).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return QString();
}

// Session ids and user names never hold a path separator; anything else is not ours to open.
bool isPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.@-]+$"));
    return plain.match(name).hasMatch() && name != QLatin1String(".") && name != QLatin1String("..");
}

QString localeToLanguage(QString name)
{
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QString();
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

std::optional<SeatSession> activeSeat0Session()
{
    const QString session = keyValue(QStringLiteral("/run/systemd/seats/seat0"), QStringLiteral("ACTIVE"));
    if (!isPlainName(session))
        return std::nullopt;
    const QString sessionFile = QStringLiteral("/run/systemd/sessions/") + session;
    SeatSession result;
    result.id = session;
    result.sessionClass = keyValue(sessionFile, QStringLiteral("CLASS"));
    result.type = keyValue(sessionFile, QStringLiteral("TYPE"));
    result.name = keyValue(sessionFile, QStringLiteral("NAME"));
    if (result.name.isEmpty()) {
        bool ok = false;
        const unsigned uid = keyValue(sessionFile, QStringLiteral("UID")).toUInt(&ok);
        if (ok)
            result.name = Utilities::getUser(uid).first;
    }
    return result;
}

namespace {

class LinuxPlatformServices final : public PlatformServices {
public:
    bool hasPlatformExpertDevice() override
    {
        return QFileInfo(systemPath(QStringLiteral("/sys/class/dmi/id"))).isDir()
            || QFileInfo::exists(systemPath(QStringLiteral("/etc/machine-id")));
    }

    PlatformPropertyValue platformExpertProperty(const QString& key) override
    {
        if (key == QLatin1String("IOPlatformSerialNumber"))
            return textValue(serialNumber());
        if (key == QLatin1String("IOPlatformUUID"))
            return textValue(platformUuid());
        if (key == QLatin1String("model"))
            return dmiValue(key, QStringLiteral("/sys/class/dmi/id/product_name"));
        if (key == QLatin1String("manufacturer"))
            return dmiValue(key, QStringLiteral("/sys/class/dmi/id/sys_vendor"));
        return PlatformPropertyValue();
    }

    // The firmware's entry is the only one asked for; DMI names its version.
    std::optional<PlatformPropertyValue> registryEntryProperty(const QString& path, const QString& key) override
    {
        if (path != QLatin1String("IODeviceTree:/rom@0"))
            return std::nullopt;
        if (key == QLatin1String("version"))
            return dmiValue(key, QStringLiteral("/sys/class/dmi/id/bios_version"));
        return PlatformPropertyValue();
    }

    QString localeName() override
    {
        QString name = qEnvironmentVariable("LC_ALL");
        if (name.isEmpty())
            name = qEnvironmentVariable("LANG");
        // "de_CH.UTF-8@euro" names the locale "de_CH@euro": the code set is not part of it.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const qsizetype at = name.indexOf(QLatin1Char('@'), dot);
            name = name.left(dot) + (at >= 0 ? name.mid(at) : QString());
        }
        if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
            return QString();
        return name;
    }

    std::optional<bool> immutableFlag(int dirFd, const QByteArray& name) override
    {
        // One statx where the file system reports the flag there; opening the item for the
        // ioctl costs four calls, and callers ask for every file they move.
        struct statx info {};
        if (::statx(dirFd, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &info) != 0)
            return std::nullopt;
        if (!S_ISREG(info.stx_mode) && !S_ISDIR(info.stx_mode)) {
            errno = ENOTSUP;
            return std::nullopt;
        }
        if (info.stx_attributes_mask & STATX_ATTR_IMMUTABLE)
            return (info.stx_attributes & STATX_ATTR_IMMUTABLE) != 0;
        const int fd = openForFlags(dirFd, name);
        if (fd < 0)
            return std::nullopt;
        int flags = 0;
        const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (!ok)
            return std::nullopt;
        return (flags & FS_IMMUTABLE_FL) != 0;
    }

    bool setImmutableFlag(int dirFd, const QByteArray& name, bool immutable) override
    {
        const int fd = openForFlags(dirFd, name);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok && ((flags & FS_IMMUTABLE_FL) != 0) != immutable) {
            flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::optional<bool> volumeIsUnmountable(int dirFd, const QByteArray& name) override
    {
        struct stat st {};
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        const QString link = systemPath(
            QStringLiteral("/sys/dev/block/%1:%2").arg(::major(st.st_dev)).arg(::minor(st.st_dev)));
        const QString device = QFileInfo(link).canonicalFilePath();
        // No block device behind it (tmpfs, overlay, a virtual file system): not media that
        // can be taken away.
        if (device.isEmpty())
            return false;
        // A partition has no "removable" file of its own; its disk, the parent, has.
        for (const QString& folder : {device, QFileInfo(device).path()}) {
            QFile removable(folder + QStringLiteral("/removable"));
            if (removable.open(QIODevice::ReadOnly))
                return removable.readAll().trimmed() == "1";
        }
        return false;
    }

    QString computerName() override
    {
        const QString pretty = keyValue(QStringLiteral("/etc/machine-info"), QStringLiteral("PRETTY_HOSTNAME"));
        if (!pretty.isEmpty())
            return pretty;
        return readTrimmed(QStringLiteral("/etc/hostname"));
    }

    // The active session of the first seat stands for the Mac's console; a greeter session is
    // the login window.
    QString consoleUserName() override
    {
        const std::optional<SeatSession> session = activeSeat0Session();
        if (!session)
            return QString();
        if (session->sessionClass == QLatin1String("greeter"))
            return QStringLiteral("loginwindow");
        return session->name;
    }

    QStringList preferredLanguages() override
    {
        QStringList languages;
        const QStringList listed = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& entry : listed) {
            const QString language = localeToLanguage(entry);
            if (!language.isEmpty() && !languages.contains(language))
                languages.append(language);
        }
        if (languages.isEmpty()) {
            const QString language = localeToLanguage(localeName());
            if (!language.isEmpty())
                languages.append(language);
        }
        return languages;
    }

    TrustResult addTrustedCertificate(const QByteArray& der) override
    {
        const QList<QSslCertificate> parsed = QSslCertificate::fromData(der, QSsl::Der);
        if (parsed.isEmpty())
            return TrustResult::Failed;
        const QByteArray pem = parsed.first().toPem();
        // One file per certificate, named by its digest, so adding it again finds it.
        const QString folder = systemPath(QStringLiteral("/usr/local/share/ca-certificates"));
        const QString path = folder + QStringLiteral("/halvex-")
            + QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex().left(32))
            + QStringLiteral(".crt");
        QFile existing(path);
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == pem)
            return TrustResult::AlreadyPresent;
        existing.close();
        if (!QDir().mkpath(folder))
            return TrustResult::Failed;
        if (!SafeFile::write(path, pem, 0644))
            return TrustResult::Failed;
        // The folder only counts once the bundle has been rebuilt from it. A failed rebuild
        // takes the file back out, so that the next attempt rebuilds instead of finding it.
        const ProcessResult rebuild =
            runProcess(ProcessRequest::command(QStringLiteral("/usr/sbin/update-ca-certificates"), {}, 60000));
        if (!rebuild.succeeded()) {
            LOG_WARN("[%1] update-ca-certificates failed: %2 %3", "addTrustedCertificate", rebuild.exitCode,
                     rebuild.errorText.isEmpty() ? QString::fromUtf8(rebuild.standardError.trimmed()) : rebuild.errorText);
            QFile::remove(path);
            return TrustResult::Failed;
        }
        return TrustResult::Added;
    }

    bool openUrl(const QUrl& url) override
    {
        return runProcess(
                   ProcessRequest::command(QStringLiteral("/usr/bin/xdg-open"), {url.toString(QUrl::FullyEncoded)}, 10000))
            .ended();
    }
};

} // namespace

void forgetMissingFactNoticesForTests()
{
    QMutexLocker lock(&s_noticesMutex);
    s_missingFactsSaid.clear();
}

PlatformServices& nativePlatformServices()
{
    static LinuxPlatformServices services;
    return services;
}

} // namespace HX
