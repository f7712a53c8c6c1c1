#pragma once
// Extended access lists for tests, kept per path. Installed while it lives (construct with
// install = false to use it directly). Not locked: one thread at a time.

#include "core/platform/ExtendedAccessList.h"

#include <QHash>
#include <QList>

namespace hxtest {

class FakeExtendedAccessList : public HX::ExtendedAccessList {
public:
    explicit FakeExtendedAccessList(bool install = true);
    ~FakeExtendedAccessList() override;

    QHash<QString, QList<HX::AccessListEntry>> lists;
    // Error numbers the next writes give, in order (0: written); the rest succeed.
    QList<int> writeErrors;
    QList<QString> written; // the paths of every write attempt

    std::optional<QList<HX::AccessListEntry>> read(const QString& path) override;
    int write(const QString& path, const QList<HX::AccessListEntry>& entries) override;

private:
    bool m_installed;
};

} // namespace hxtest
