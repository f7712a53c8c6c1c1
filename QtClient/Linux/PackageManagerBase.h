#pragma once
// Stand-in for the shared package-manager base until the revision's own one lands: the
// operations the apt and AutoPkg managers implement, and the revision they act for.

namespace HX {
class FilesetContainer;
}

class ThirdPartyPackageManager {
public:
    explicit ThirdPartyPackageManager(HX::FilesetContainer* revision) : revision(revision) {}
    virtual ~ThirdPartyPackageManager() = default;
    virtual int installPackage() = 0;
    virtual int uninstallPackage() = 0;
    virtual void verifyFileset() {}
    virtual bool isUpgradeAvailable() const = 0;
    virtual bool isPackageInstalled() const = 0;
    virtual bool autoUpgradeEnabled() const = 0;

protected:
    HX::FilesetContainer* revision;
};
