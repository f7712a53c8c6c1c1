#pragma once
// dpkg's database and installation folder below the system root: "/var/lib/dpkg" and "/" on
// a computer, the root's own copies under a moved root (tests and the demo), so nothing there
// ever reads or changes the machine's own packages. Linux only.

#include <QString>
#include <QStringList>

namespace HX {

// "/var/lib/dpkg" below the system root.
QString dpkgAdminDirectory();
// The options every dpkg and dpkg-query command gets: none for the root "/", else the
// database, installation folder and log of the moved root (maintainer scripts then run
// without a chroot, and without root rights dpkg is told not to insist on them).
QStringList dpkgRootOptions();
// The same for dpkg-query, which takes only the database.
QStringList dpkgQueryRootOptions();

} // namespace HX
