/*
 * Drives one child process through QProcess with blocking, bounded waits, so that no event loop
 * has to run.
 */
#include "support/TestProcess.h"

namespace runnertest {

bool TestProcess::start(const QString& program, const QStringList& arguments, bool waitForReady)
{
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    if (!waitForReady)
        return true;
    QByteArray out;
    // The word may arrive in pieces, so the chunks are joined before searching. The 20 s limit
    // applies to each wait, not to the total.
    while (!out.contains("ready") && m_process.waitForReadyRead(20000))
        out += m_process.readAllStandardOutput();
    return out.contains("ready");
}

void TestProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray TestProcess::output()
{
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

} // namespace runnertest
