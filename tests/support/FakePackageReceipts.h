#pragma once
// Package receipts for tests. A fake filled by the test answers from its map (installed while
// it lives). The test main installs a macOS-like one for the whole run instead: it asks
// "/usr/sbin/pkgutil --pkg-info-plist ID" through the process launcher and reads "pkgid" and
// "pkg-version" from the property list printed, so suites script receipts as that program
// prints them.

#include "core/platform/PackageReceipts.h"

#include <QMap>
#include <QStringList>

#include <mutex>

namespace hxtest {

class FakePackageReceipts : public HX::PackageReceipts {
public:
    explicit FakePackageReceipts(VersionOrder order = VersionOrder::Dotted, bool install = true);
    ~FakePackageReceipts() override;

    void setInstalled(const QString& identifier, const QString& version);
    QStringList queries() const;

    std::optional<QString> installedVersion(const QString& identifier) override;
    VersionOrder versionOrder() const override { return m_order; }

private:
    const VersionOrder m_order;
    const bool m_installed;
    mutable std::mutex m_mutex;
    QMap<QString, QString> m_receipts;
    QStringList m_queries;
};

// The macOS-like receipts the test main installs.
HX::PackageReceipts& pkgutilReceipts();

} // namespace hxtest
