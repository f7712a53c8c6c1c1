#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/TextHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX::StatusPasswordFile {
namespace {

const QString kKey = QStringLiteral("hxPassword");
constexpr qint64 kMaxBytes = 65536;

QString untrusted(const struct stat& info)
{
    return notOwnFile(info, false);
}

QByteArray documentFor(const QString& password)
{
    // Stored as the data of the scrambled text's UTF-8 bytes, as the configuration file held it.
    return PListDocument(QVariantMap{{kKey, morphToEncryptedText(password).toUtf8()}}).toData(true);
}

QString clearText(QString stored)
{
    // An old writer ended the scrambled text with U+02C7 in the marker's place.
    if (stored.endsWith(QChar(0x02C7)))
        stored[stored.size() - 1] = QChar(0x00FF);
    return morphToClearText(stored);
}

} // namespace

QString notOwnFile(const struct stat& info, bool othersMayRead)
{
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("it is not a plain file");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("another account owns it");
    if ((info.st_mode & (othersMayRead ? 022 : 077)) != 0)
        return othersMayRead ? QStringLiteral("other accounts may write to it") : QStringLiteral("other accounts may open it");
    return {};
}

int openOwnFile(const QString& path, bool othersMayRead, QString* why)
{
    // Non-blocking: a fifo in its place must not hold the caller.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (why)
            *why = errno == ENOENT ? QString()
                : errno == ELOOP   ? QStringLiteral("it is a link")
                                   : QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat info {};
    const QString reason = ::fstat(fd, &info) == 0 ? notOwnFile(info, othersMayRead) : QStringLiteral("it cannot be examined");
    if (!reason.isEmpty()) {
        ::close(fd);
        if (why)
            *why = reason;
        return -1;
    }
    return fd;
}

QString pathFor(const QString& settingsFile)
{
    const QFileInfo info(settingsFile);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_status_password.plist");
}

std::optional<QString> read(const QString& path)
{
    QString why;
    const int fd = openOwnFile(path, false, &why);
    if (fd < 0) {
        if (!why.isEmpty())
            LOG_WARN("[PrefManager] Ignoring the status password file %1: %2", path, why);
        return std::nullopt;
    }
    QByteArray bytes;
    {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly))
            bytes = file.read(kMaxBytes);
    }
    ::close(fd);
    const PListDocument document(bytes);
    if (!document.contains(kKey)) {
        LOG_WARN("[PrefManager] The status password file %1 holds no password", path);
        return std::nullopt;
    }
    const QVariant value = document.value(kKey);
    return clearText(value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                             : value.toString());
}

bool write(const QString& path, const QString& password, QString* error)
{
    const QByteArray local = QFile::encodeName(path);
    const QByteArray bytes = documentFor(password);
    struct stat info {};
    if (::lstat(local.constData(), &info) == 0) {
        if (!untrusted(info).isEmpty()) {
            LOG_WARN("[PrefManager] Replacing %1: %2", path, untrusted(info));
            if (::unlink(local.constData()) != 0 && errno != ENOENT) {
                if (error)
                    *error = QStringLiteral("cannot remove what is in its place");
                return false;
            }
        } else {
            QByteArray held;
            if (SafeFile::read(path, held) == SafeFile::ReadStatus::Ok && held == bytes)
                return true;
        }
    }
    return SafeFile::write(path, bytes, 0600, error);
}

} // namespace HX::StatusPasswordFile
