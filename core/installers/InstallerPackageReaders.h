#pragma once
// Package identifiers and versions read out of installer files without installing them: the
// "PackageInfo" documents of a flat macOS package (a XAR archive) and the control file of a
// Debian package. Nothing here logs or throws; what cannot be read gives an empty list.

#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The contents of every entry whose path holds "PackageInfo", in archive order.
QList<QByteArray> extractPackageInfoFromXARFile(const QString& path);
// One entry per "pkg-info" element of the package's PackageInfo documents.
gpb_installer::InstallerInfoList getInfoListFromPKG(const QString& path);
// At most one entry: the Package and Version fields of the control file.
gpb_installer::InstallerInfoList getInfoListFromDEB(const QString& path);
