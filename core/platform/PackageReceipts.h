#pragma once
// The system's record of installed packages, by package identifier: the receipts pkgutil
// reads on macOS, dpkg's database on Linux (below the system root). Production code uses the
// native implementation; tests install a fake. Safe from any thread; a query blocks while the
// system's tool runs (at most 30 s).

#include <QString>

#include <optional>

namespace HX {

class PackageReceipts {
public:
    // How the platform orders the versions its receipts carry.
    enum class VersionOrder {
        Dotted, // dot-separated numbers (receipts of macOS packages)
        Debian, // dpkg's order ("1.0-2" after "1.0-1", "1.0~rc1" before "1.0")
    };

    virtual ~PackageReceipts() = default;
    // The installed version of the package, or none when it is not installed. An installed
    // package without a version answers an empty text.
    virtual std::optional<QString> installedVersion(const QString& identifier) = 0;
    virtual VersionOrder versionOrder() const = 0;
};

PackageReceipts& packageReceipts();
PackageReceipts& nativePackageReceipts();
// Tests only: install receipts (not owned; nullptr goes back to the native ones).
void installPackageReceipts(PackageReceipts* receipts);

} // namespace HX
