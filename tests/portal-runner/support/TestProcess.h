#pragma once
// A program a test starts and always stops: terminated (then killed) when the object ends.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace runnertest {

class TestProcess {
public:
    TestProcess() { m_process.setProcessChannelMode(QProcess::MergedChannels); }
    ~TestProcess() { stop(); }

    // Starts it; with waitForReady, until it printed "ready" (bounded).
    bool start(const QString& program, const QStringList& arguments, bool waitForReady);
    void stop();
    // True once it has ended (also when it ended before the call).
    bool waitForEnd(int timeoutMs = 10000)
    {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    }
    qint64 pid() const { return m_process.processId(); }
    QProcess& process() { return m_process; }
    // Everything it wrote so far, standard output and error together (reads what is waiting;
    // after a start that waited for "ready", what came after it).
    QByteArray output();

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace runnertest
