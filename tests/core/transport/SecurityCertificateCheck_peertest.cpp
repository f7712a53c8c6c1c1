// The built daemon's first start on a computer without a configuration, as an administrator
// reads its log: no server is set, which is the expected state of a fresh installation, so the
// device identity asks nobody and says once that it waits for a server (no FATAL line), and the
// word about the missing configuration names the sample to start from.
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(HxcldFirstStart, WithoutAServerTheIdentityWaitsForOneAndSaysSoOnce)
{
    const QString log = hxtest::tempPath("private/var/log/hxcld.log");
    QProcess daemon;
    daemon.start(QStringLiteral(HX_HXCLD_ROOTED), {hxtest::tempRoot()});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    // The check runs right after start-up; a second check (two minutes later) adds nothing.
    QDeadlineTimer deadline(60000);
    while (!hxtest::fileContents(log).contains("No server is set yet") && !deadline.hasExpired()
           && daemon.state() == QProcess::Running)
        QThread::msleep(50);
    daemon.terminate();
    ASSERT_TRUE(daemon.waitForFinished(30000));
    const QByteArray text = hxtest::fileContents(log);

    EXPECT_EQ(text.count("|INFO|CLIENT|No server is set yet, so the CA for clients and the client certificate are not asked for"), 1)
        << text.toStdString();
    for (const char* failure : {"Failed to get CA for clients certificate", "Maximum retry attempts reached for CA retrieval",
                                "no.server.set not found"})
        EXPECT_FALSE(text.contains(failure)) << failure << "\n" << text.toStdString();
    EXPECT_EQ(text.count("[Configuration] No configuration file "), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("as in the commented sample /usr/share/doc/hxcld/examples/hxcld.plist.sample that the "
                              "hxcld package installs, or /usr/local/etc/hxcld.plist.sample after cmake --install"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("lists every key")) << text.toStdString();
}

} // namespace
