#pragma once
// Debian packages made at test time with dpkg-deb, and an empty dpkg database below the test's
// system root for dpkg to install them into, so no test reads or changes the machine's own.

#include <QByteArray>
#include <QMap>
#include <QString>

namespace hxtest {

struct DebianFile {
    QByteArray content;
    unsigned mode = 0644;
};

// Builds NAME_VERSION_all.deb in folder from files (paths relative to the installation root);
// returns its path, or empty when dpkg-deb failed.
QString buildDebianPackage(const QString& folder, const QString& name, const QString& version,
                           const QMap<QString, DebianFile>& files);
// Creates "/var/lib/dpkg" (empty status, info, updates) and "/var/log" below the system root.
void makeDpkgDatabase();
// Whether the real dpkg tools are on this machine.
bool haveDpkg();

} // namespace hxtest
