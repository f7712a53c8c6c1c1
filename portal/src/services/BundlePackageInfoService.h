#pragma once
// PackageInfoService over the runner's bundle: "CFBundleShortVersionString" of "Info.plist" in
// the bundle's "Contents" folder (the folder that holds the executable's "MacOS" folder), XML
// or binary. A build without a bundle (or with an unreadable one) reports the version the
// portal was built as, so the screen never shows an empty version. Read once, then kept.

#include "portal/src/services/PackageInfoService.h"

#include <optional>

class BundlePackageInfoService : public PackageInfoService {
public:
    // contentsFolder empty: the folder above the running executable's.
    explicit BundlePackageInfoService(QString contentsFolder = {});
    VersionInfo getVersionInfo() override;

    // What the build fixed.
    static QString builtVersion();
    static QString builtRevision();

private:
    QString m_contentsFolder;
    std::optional<VersionInfo> m_cached;
};
