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
    bool crashed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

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
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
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
