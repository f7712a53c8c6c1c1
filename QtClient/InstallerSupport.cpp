#include "QtClient/InstallerSupport.h"

#include "QtClient/FilesetContainer.h"

int InstallerSupport::installPackage(const HX::FilesetContainer&, const QString&, const QString&, const QStringList&,
                                     const gpb_installer::InstallerInfo&)
{
    return -1;
}

int InstallerSupport::platformSpecific_installPackage(const HX::FilesetContainer&, const QString&, const QString&,
                                                      const QStringList&, const gpb_installer::InstallerInfo&)
{
    return -1;
}

int InstallerSupport::installSoftwareUpdatePackages(const HX::FilesetContainer&, const QString&, const QString&,
                                                    gpb_installer::InstallerInfoList)
{
    return -1;
}

int InstallerSupport::platformSpecific_installSoftwareUpdatePackages(const HX::FilesetContainer&, const QString&,
                                                                     const QString&,
                                                                     const gpb_installer::InstallerInfoList&)
{
    return 1;
}

bool InstallerSupport::removeEmptyFlatPackageStagingFolder(const QString&, const QString&)
{
    return false;
}

int InstallerSupport::createReceiptForPKG(const QString&, const gpb_installer::InstallerInfo&)
{
    return 0;
}

void InstallerSupport::setupLoginItem()
{
}

QString InstallerSupport::installerLogFolder() { return {}; }
QString InstallerSupport::successMarkerPath() { return {}; }
QString InstallerSupport::failureMarkerPath() { return {}; }
QString InstallerSupport::receiptsFolder() { return {}; }
QString InstallerSupport::launchDaemonPath() { return {}; }
