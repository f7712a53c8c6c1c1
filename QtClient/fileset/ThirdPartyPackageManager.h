#pragma once
// The strategy for filesets whose software an outside package system supplies: install,
// remove and ask about the one package a revision names. A revision hands out a new manager
// for one step (FilesetContainer::thirdPartyPackageManager); the caller destroys it.
// Main thread only; the manager keeps nothing but its revision.

namespace HX {
class FilesetContainer;
}

class ThirdPartyPackageManager {
public:
    // The revision is not owned and outlives the manager.
    explicit ThirdPartyPackageManager(HX::FilesetContainer* revision);
    virtual ~ThirdPartyPackageManager();

    ThirdPartyPackageManager(const ThirdPartyPackageManager&) = delete;
    ThirdPartyPackageManager& operator=(const ThirdPartyPackageManager&) = delete;

    static constexpr int kBusy = -2; // the package system is busy: try again later

    // 0 installed; kBusy; anything else a failure.
    virtual int installPackage() = 0;
    // 0 removed or nothing to remove; anything else a failure.
    virtual int uninstallPackage() = 0;
    // Brings the revision's status in line with what is installed and sets its updateAvailable.
    virtual void verifyFileset();
    virtual bool isUpgradeAvailable() const = 0;
    virtual bool isPackageInstalled() const = 0;
    virtual bool autoUpgradeEnabled() const = 0;

protected:
    HX::FilesetContainer* revision;
};
