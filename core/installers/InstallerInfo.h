#pragma once
// One installer on disk (flat or bundle package, meta-package, Windows installer, Debian
// package) with the queries about software installed on the computer: package receipts
// through the platform's receipt store, application bundles through the metadata query, and
// the Debian rules for versions and dpkg states.

#include "halvex/hx_gpb/InstallersInfo.pb.h"
#include "model/HXIApplication.h"
#include "model/JsonObjectList.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class QFutureWatcherBase;

class InstallerInfo {
public:
    enum InstallerType : quint8 {
        FolderPkg = 0,
        Pkg = 1,
        FolderMpkg = 2,
        Msi = 3,
        Folder = 4, // never assigned by the detection
        Deb = 5,
        Unknown = 255,
    };

    explicit InstallerInfo(const QString& path);
    virtual ~InstallerInfo() = default;

    // The receipt named by info's unique_identifier is installed and, with checkVersion, its
    // version is at least info's version.
    static bool isInstallerIDInstalled(const gpb_installer::InstallerInfo& info, bool checkVersion);
    static bool isAppInstalled(const QString& bundleIdentifier);
    // Every application bundle on the computer; stops with what it has once watcher (may be
    // null) is cancelled.
    static JsonObjectList<HXIApplication> enumerateInstalledProducts(QFutureWatcherBase* watcher);
    static QString installerTypeStr(InstallerType type);

    // Dotted numeric order: parts that are not numbers count 0, and so do the parts a shorter
    // version lacks (1.2 is older than 1.2.5).
    static bool _isInstalledNewerOrEqualVersion(const QString& installed, const QString& required);

    // Negative when a orders before b, 0 when equal, positive after (dpkg's order).
    static int compareDebianVersions(const QString& a, const QString& b);
    // A dpkg Status value ("install ok installed"): installed and not in error / on hold.
    static bool isDpkgStatusInstalled(QStringView status);
    static bool isDpkgStatusHeld(QStringView status);

    bool requiresReboot() const;
    gpb_installer::InstallerInfoList getInstallerInfoList() const;

    QString path;
    QString name;
    InstallerType type = Unknown;
    bool isInstallerPackage = false;

private:
    bool _isInstallerPackage();
};

// The sub-packages of a bundle package or meta-package folder.
QStringList subPKGPaths(const QString& path);
