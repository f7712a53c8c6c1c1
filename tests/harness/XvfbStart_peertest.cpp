// The screen suites' private X server: a start that fails on its own (as under load, where the
// keymap's compiler can fail while other servers start) is tried again, and a server that never
// starts is given up within a bound, saying why.
#include "support/TestFiles.h"
#include "support/TestRoot.h"
#include "support/Xvfb.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A stand-in for Xvfb that fails its first `failures` starts the way a failed keymap does and
// then starts the real server with its arguments.
QString flakyServer(int failures)
{
    const QString real = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString count = hxtest::tempPath(QStringLiteral("starts"));
    const QString script = hxtest::writeTempFile(
        QStringLiteral("Xvfb"),
        QStringLiteral("#!/bin/sh\n"
                       "echo x >> '%1'\n"
                       "if [ $(wc -l < '%1') -le %2 ]; then\n"
                       "  echo 'XKB: Failed to compile keymap' >&2\n"
                       "  echo '(EE) Fatal server error: Failed to activate virtual core keyboard: 2' >&2\n"
                       "  exit 1\n"
                       "fi\n"
                       "exec '%3' \"$@\"\n")
            .arg(count)
            .arg(failures)
            .arg(real)
            .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

int starts()
{
    return int(hxtest::fileContents(hxtest::tempPath(QStringLiteral("starts"))).count('\n'));
}

TEST(XvfbStart, AStartThatFailsOnItsOwnIsTriedAgain)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb on this machine";
    QProcess xvfb;
    const QByteArray display = hxtest::startXvfb(xvfb, QStringLiteral("640x480x24"), flakyServer(2));
    ASSERT_FALSE(display.isEmpty());
    bool number = false;
    display.toInt(&number);
    EXPECT_TRUE(number) << display.toStdString();
    EXPECT_EQ(starts(), 3);
    EXPECT_EQ(xvfb.state(), QProcess::Running);
    xvfb.terminate();
    EXPECT_TRUE(xvfb.waitForFinished(10000));
}

TEST(XvfbStart, AServerThatNeverStartsIsGivenUpWithinABound)
{
    QProcess xvfb;
    const QDeadlineTimer bound(60000);
    EXPECT_TRUE(hxtest::startXvfb(xvfb, QStringLiteral("640x480x24"), flakyServer(1000)).isEmpty());
    EXPECT_FALSE(bound.hasExpired());
    EXPECT_GT(starts(), 1);
    EXPECT_EQ(xvfb.state(), QProcess::NotRunning);
}

} // namespace
