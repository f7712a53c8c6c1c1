#include "core/foundation/ProcessExecutor.h"

#include <QProcess>

#include <signal.h>
#include <unistd.h>

namespace HX {
namespace {

void runInOwnProcessGroup(QProcess& process)
{
    // A group of its own lets a time-out kill the program's children too.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

// Kills a program that is still running, with everything in its process group. The QProcess
// destructor then reaps the program itself.
void stopIfRunning(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = process.processId();
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    process.kill();
    process.waitForFinished(-1);
}

} // namespace

bool ProcessExecutor::executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                                     QByteArray& output) const
{
    QProcess process;
    runInOwnProcessGroup(process);
    process.start(program, arguments, QIODevice::ReadOnly);
    const bool finished = process.waitForFinished(timeoutMs);
    output = process.readAllStandardOutput();
    stopIfRunning(process);
    return finished;
}

bool ProcessExecutor::executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                                     const QByteArray& input, QByteArray& output) const
{
    QProcess process;
    runInOwnProcessGroup(process);
    process.start(program, arguments, QIODevice::ReadWrite | QIODevice::Text);
    process.waitForStarted(timeoutMs);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    const bool finished = process.waitForFinished(timeoutMs);
    output = process.readAllStandardOutput();
    stopIfRunning(process);
    return finished;
}

} // namespace HX
