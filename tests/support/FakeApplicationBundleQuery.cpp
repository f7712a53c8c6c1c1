/*
 * Returns a preset outcome and results in place of a real query, counting the calls.
 */
#include "support/FakeApplicationBundleQuery.h"

namespace hxtest {

FakeApplicationBundleQuery::FakeApplicationBundleQuery(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installApplicationBundleQuery(this);
}

FakeApplicationBundleQuery::~FakeApplicationBundleQuery()
{
    if (m_installed)
        HX::installApplicationBundleQuery(nullptr);
}

HX::ApplicationBundleQuery::Outcome FakeApplicationBundleQuery::run(QList<QVariantMap>* out)
{
    ++runs;
    // Other outcomes leave the caller's list untouched; Ran replaces its contents.
    if (outcome == Outcome::Ran)
        *out = results;
    return outcome;
}

} // namespace hxtest
