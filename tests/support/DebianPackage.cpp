/*
 * Builds small packages by laying out a file tree and running dpkg-deb on it, and prepares the
 * folders and status file of a dpkg database below the system root. The package builder works in a
 * scratch tree beside its output, which it deletes after success. Failures are reported by an
 * empty path, without a gtest failure.
 */
#include "support/DebianPackage.h"

#include "core/foundation/SystemRoot.h"
#include "support/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace hxtest {

QString buildDebianPackage(const QString& folder, const QString& name, const QString& version,
                           const QMap<QString, DebianFile>& files)
{
    const QString tree = folder + QStringLiteral("/") + name + QStringLiteral("-tree");
    // A failed build leaves its tree behind; its files would otherwise end up in this package.
    QDir(tree).removeRecursively();
    QDir().mkpath(tree + QStringLiteral("/DEBIAN"));
    QFile control(tree + QStringLiteral("/DEBIAN/control"));
    if (!control.open(QIODevice::WriteOnly))
        return QString();
    control.write(QStringLiteral("Package: %1\nVersion: %2\nArchitecture: all\nMaintainer: Tests <tests@example.org>\n"
                                 "Description: made by a test\n")
                      .arg(name, version)
                      .toUtf8());
    control.close();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = tree + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(it->content);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), it->mode);
    }
    // Name hx and version 1.0 give hx_1.0_all.deb.
    const QString out = folder + QStringLiteral("/%1_%2_all.deb").arg(name, version);
    QByteArray err;
    // Root ownership is recorded in the archive whichever user runs the test.
    if (runProgram(QStringLiteral("/usr/bin/dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), tree, out},
                   nullptr, &err)
        != 0)
        return QString();
    QDir(tree).removeRecursively();
    return out;
}

void makeDpkgDatabase()
{
    const QString admin = HX::systemPath(QStringLiteral("/var/lib/dpkg"));
    for (const char* sub : {"info", "updates"})
        QDir().mkpath(admin + QLatin1Char('/') + QLatin1String(sub));
    QDir().mkpath(HX::systemPath(QStringLiteral("/var/log")));
    QFile status(admin + QStringLiteral("/status"));
    // Opening for writing truncates, so an existing status file is left alone and keeps its
    // installed packages.
    if (!status.exists() && status.open(QIODevice::WriteOnly))
        status.close();
}

bool haveDpkg()
{
    // All three tools must be present at these fixed paths; PATH is not searched.
    return QFileInfo(QStringLiteral("/usr/bin/dpkg")).isExecutable()
        && QFileInfo(QStringLiteral("/usr/bin/dpkg-deb")).isExecutable()
        && QFileInfo(QStringLiteral("/usr/bin/dpkg-query")).isExecutable();
}

} // namespace hxtest
