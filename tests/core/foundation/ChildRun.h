#pragma once
// Re-runs this test binary with one test selected and extra environment variables, for what
// only a fresh process shows (process exit, a fatal message, a locale read once per process).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

namespace hxtest {

struct ChildResult {
    bool finished = false;
    bool timedOut = false; // killed at the bound; out and err hold what it wrote until then
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Every thread's stack of a running process, from gdb where it is installed (bounded).
inline QByteArray childStacks(qint64 pid)
{
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-nx"), QStringLiteral("-p"),
                                      QString::number(pid), QStringLiteral("-ex"),
                                      QStringLiteral("thread apply all bt 30")});
    if (!gdb.waitForStarted(5000))
        return QByteArrayLiteral("(no gdb to read them)");
    gdb.closeWriteChannel();
    if (!gdb.waitForFinished(30000)) {
        gdb.kill();
        gdb.waitForFinished(5000);
    }
    QByteArray stacks;
    for (const QByteArray& line : gdb.readAll().split('\n'))
        if (line.startsWith("Thread ") || line.startsWith('#'))
            stacks += line + '\n';
    return stacks;
}

// With asNobody (needs root) the child runs under setpriv as nobody/nogroup without
// supplementary groups, for the half of a test about missing rights.
inline ChildResult runThisBinary(const QString& testName, const QMap<QString, QString>& environment,
                                 bool asNobody = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.constBegin(); it != environment.constEnd(); ++it)
        env.insert(it.key(), it.value());
    QStringList arguments = {QStringLiteral("--gtest_filter=") + testName,
                             QStringLiteral("--gtest_also_run_disabled_tests")};
    QString program = QCoreApplication::applicationFilePath();
    if (asNobody) {
        // A home and temporary folder it may write; root's own are closed to it. The process's
        // temporary folder is open to all, as /tmp is, and still private to this test process.
        for (const char* name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"})
            env.insert(QLatin1String(name), QDir::tempPath());
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"), program}
            + arguments;
        program = QStringLiteral("/usr/bin/setpriv");
    }
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ChildResult result;
    if (!process.waitForStarted(30000))
        return result;
    process.closeWriteChannel();
    constexpr int kBoundMs = 60000;
    if (!process.waitForFinished(kBoundMs)) {
        // What it was doing and what it wrote, or the hang can be neither read nor mended.
        const QByteArray stacks = childStacks(process.processId());
        process.kill();
        process.waitForFinished(5000);
        result.timedOut = true;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        ADD_FAILURE() << "the child " << testName.toStdString() << " did not end within " << kBoundMs / 1000
                      << " s; its threads:\n"
                      << stacks.toStdString() << "\nits output:\n"
                      << result.out.toStdString() << "\nits errors:\n"
                      << result.err.toStdString();
        return result;
    }
    result.finished = true;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace hxtest
