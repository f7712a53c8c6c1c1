#pragma once
// The portal's own version, for the information screen: the application bundle's version text
// and the revision the portal was built from.

#include <QString>

struct VersionInfo {
    QString version;
    QString buildRevision;
    bool operator==(const VersionInfo&) const = default;
};

class PackageInfoService {
public:
    virtual ~PackageInfoService() = default;
    virtual VersionInfo getVersionInfo() = 0;
};
