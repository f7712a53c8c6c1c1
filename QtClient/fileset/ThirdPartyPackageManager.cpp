#include "QtClient/fileset/ThirdPartyPackageManager.h"

#include "QtClient/fileset/FilesetContainer.h"

#include "core/foundation/ProcessFlags.h"

ThirdPartyPackageManager::ThirdPartyPackageManager(HX::FilesetContainer* revision)
    : revision(revision)
{
}

ThirdPartyPackageManager::~ThirdPartyPackageManager() = default;

void ThirdPartyPackageManager::verifyFileset()
{
    const FilesetStatusValue status = revision->status;
    const bool installed = isPackageInstalled();
    // A stop cuts the package manager's query short: its "not there" says nothing, and the
    // revision keeps its status for the next start to look again.
    if (isShutdownRequested())
        return;
    // Only a revision that claims the package is there can lose it; one still downloading is left alone.
    if ((status == kFSActive || status == kFSInstalledSuccessfully) && !installed)
        revision->setStatus(kFSApplicationMissing, 0);
    if (installed && revision->status == kFSActive)
        revision->setStatus(kFSInstalledSuccessfully, 0);

    // Both are asked whether or not the package is there: the portal shows the flag either way.
    const bool upgrade = isUpgradeAvailable();
    const bool follow = autoUpgradeEnabled();
    if (installed && upgrade && follow)
        revision->setStatus(kFSApplicationOutdated, 0);
    revision->updateAvailable = upgrade;
}
