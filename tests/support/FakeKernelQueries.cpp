/*
 * Puts the object in place as the kernel query source and takes it out again on destruction.
 */
#include "support/FakeKernelQueries.h"

namespace hxtest {

FakeKernelQueries::FakeKernelQueries(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installKernelQueries(this);
}

FakeKernelQueries::~FakeKernelQueries()
{
    if (m_installed)
        HX::installKernelQueries(nullptr);
}

} // namespace hxtest
