/*
 * Registers itself as the daemon job while it lives, and clears the registration on destruction.
 */
#include "support/FakeDaemonJob.h"

namespace hxtest {

FakeDaemonJob::FakeDaemonJob(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installDaemonJob(this);
}

FakeDaemonJob::~FakeDaemonJob()
{
    if (m_installed)
        HX::installDaemonJob(nullptr);
}

} // namespace hxtest
