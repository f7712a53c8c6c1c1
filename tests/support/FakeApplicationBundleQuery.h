#pragma once
// An application bundle query for tests: its outcome and results are set here. Installed while
// it lives (construct with install = false to use it directly).

#include "core/platform/ApplicationBundleQuery.h"

namespace hxtest {

class FakeApplicationBundleQuery : public HX::ApplicationBundleQuery {
public:
    explicit FakeApplicationBundleQuery(bool install = true);
    ~FakeApplicationBundleQuery() override;

    Outcome outcome = Outcome::Ran;
    QList<QVariantMap> results;
    int runs = 0;

    Outcome run(QList<QVariantMap>* out) override;

private:
    bool m_installed;
};

} // namespace hxtest
