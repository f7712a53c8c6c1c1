/*
 * Starts a bus daemon, takes the address it prints as the sign that it is up, and stops it again
 * on destruction.
 */
#include "support/PrivateBus.h"

namespace runnertest {

PrivateBus::PrivateBus()
{
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.start(QStringLiteral("/usr/bin/dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    QByteArray out;
    // The address may arrive in pieces, so reading goes on until its line ends.
    while (!out.contains('\n') && m_daemon.waitForReadyRead(10000))
        out += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(out).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // Killed only when the polite request has gone unanswered for five seconds.
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

} // namespace runnertest
