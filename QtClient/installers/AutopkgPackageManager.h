#pragma once
// The package manager of AutoPkg filesets: the package named in the fileset is looked up in
// the AutoPkg catalog, downloaded into a folder of the revision under the installers folder
// and installed with the package installation. Packages are never removed.

#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "core/installers/AutopkgReader.h"

#include "halvex/hx_gpb/InstallersInfo.pb.h"

#include <QByteArray>
#include <QString>

#include <memory>

class DownloadManager;

namespace msg {
class MessagingControllerBase;
}

// UnixClientInstallersPath() + "/autopkg_" + the revision ID.
QString tempDownloadDirectory(const QString& revisionId);

class AutopkgPackageManager : public ThirdPartyPackageManager {
public:
    AutopkgPackageManager(HX::FilesetContainer* revision, const msg::MessagingControllerBase* controller);
    ~AutopkgPackageManager() override;

    int installPackage() override;
    int uninstallPackage() override;
    bool isUpgradeAvailable() const override;
    bool isPackageInstalled() const override;
    bool autoUpgradeEnabled() const override;

    virtual std::unique_ptr<AutopkgReader> autopkgReader() const;
    virtual std::unique_ptr<DownloadManager> downloadManager() const;
    virtual bool isPkgInstalledOnSystem(const gpb_installer::InstallerInfo& info, bool checkVersion) const;
    // Runs the package installation for the downloaded file; its result code.
    virtual int installDownloadedPackage(const QString& path, const gpb_installer::InstallerInfo& info);

    bool downloadFromURL(const QString& url, QString& outPath, const QByteArray& sha256 = QByteArray());
    // The bytes at that path on the management server; throws on failure.
    QByteArray downloadAutopkgCatalog(const QString& path) const;

private:
    const msg::MessagingControllerBase* controller_;
    QByteArray packageName_;
    QByteArray packageVersion_;
};
