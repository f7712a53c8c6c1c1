#include "core/foundation/ExecutableTrust.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace HX {
namespace {

bool trustedOwner(uid_t uid)
{
    return uid == 0 || uid == ::geteuid();
}

// Another account may write what is writable for others, or for a group other than root's.
bool writableByOthers(const struct stat& info)
{
    return (info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != 0);
}

QString ownerText(const struct stat& info)
{
    return QStringLiteral("owner %1, mode %2").arg(info.st_uid).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

// Checks "/" and each folder below it down to the file, then the file itself. A folder that
// others may write must be sticky, so that they cannot remove or rename what a trusted account
// owns in it; every component must be owned by a trusted account.
std::optional<QString> checkChain(const QString& absolutePath)
{
    QStringList chain{QStringLiteral("/")};
    for (const QString& part : absolutePath.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        chain.append((chain.size() == 1 ? QString() : chain.last()) + QLatin1Char('/') + part);
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const QString& path = chain[i];
        const bool last = i == chain.size() - 1;
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return QStringLiteral("\"%1\" cannot be read").arg(path);
        if (!trustedOwner(info.st_uid))
            return QStringLiteral("\"%1\" belongs to another account (%2)").arg(path, ownerText(info));
        // A link's own mode means nothing; the path it leads to is checked on its own.
        if (S_ISLNK(info.st_mode))
            continue;
        const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
        if (writableByOthers(info) && (last || !sticky))
            return QStringLiteral("\"%1\" is writable by other accounts (%2)").arg(path, ownerText(info));
        if (last && !S_ISREG(info.st_mode))
            return QStringLiteral("\"%1\" is not a regular file").arg(path);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> untrustedExecutableReason(const QString& path)
{
    const QString given = QDir::cleanPath(QDir(QDir::rootPath()).absoluteFilePath(path));
    if (std::optional<QString> why = checkChain(given))
        return why;
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(given).constData(), resolved) == nullptr)
        return QStringLiteral("\"%1\" cannot be resolved").arg(given);
    const QString real = QFile::decodeName(resolved);
    if (real == given)
        return std::nullopt;
    return checkChain(real);
}

} // namespace HX
