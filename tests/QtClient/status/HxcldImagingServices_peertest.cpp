// The daemon started with "--imaging" as a real process: a client monitor (Python, from the
// byte layouts) reads its status on the status-socket port, and a local HTTP client sets the
// server through the Unix socket, which carries the configured group.
#include "support/Ports.h"
#include "support/CertFactory.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>

namespace {

using hxtest::freePort;

bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QJsonObject runPython(const QStringList& args)
{
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3), args);
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(HxcldImagingServices, StatusSocketAndLocalHttpServerMeetTheirClients)
{
    hxtest::CertFactory factory(hxtest::tempPath("certs"));
    factory.createCa(QStringLiteral("Client CA"));
    QDir().mkpath(hxtest::tempPath("usr/local/etc"));
    QDir().mkpath(hxtest::tempPath("private/var/Halvex"));
    hxtest::writeTempFile("private/var/Halvex/ca_for_clients.crt", factory.ca().certificatePem);
    const quint16 port = freePort();
    hxtest::writeTempFile("usr/local/etc/hxcld.plist",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>server</key><string>127.0.0.1</string><key>primaryPort</key><integer>1998</integer>"
                          "<key>hxUser</key><string>imaging-mac</string><key>monitorPort</key><integer>"
                              + QByteArray::number(port) + "</integer></dict></plist>\n");
    const QString runtime = hxtest::tempPath("run");
    QDir().mkpath(runtime);
    const ::group* group = ::getgrgid(::getgid());
    ASSERT_NE(group, nullptr);

    QProcess daemon;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HXCLD_LOCAL_SERVER_GROUP", QString::fromLocal8Bit(group->gr_name));
    daemon.setProcessEnvironment(env);
    daemon.start(QStringLiteral(HX_HXCLD_ROOTED), {hxtest::tempRoot(), "--imaging"});
    ASSERT_TRUE(daemon.waitForStarted(10000));
    const QString log = hxtest::tempPath("private/var/log/hxcld.log");
    const QString socketPath = runtime + "/hxcld.sock";
    EXPECT_TRUE(waitFor([&] {
        const QByteArray text = hxtest::fileContents(log);
        return text.contains("Status Server listening on port: " + QByteArray::number(port))
            && text.contains("[ImagingLocalServer] Listening on ");
    })) << hxtest::fileContents(log).right(3000).toStdString();

    const QJsonObject status = runPython({hxtest::peersDir() + "/status_monitor.py", QString::number(port), "HxMG",
                                          "0", "17", "1"});
    EXPECT_EQ(status.value("code").toString(), "HxMG");
    EXPECT_EQ(status.value("cookie").toInt(), 17);
    const QJsonObject record =
        QJsonDocument::fromJson(QByteArray::fromHex(status.value("payload").toString().toLatin1())).object();
    EXPECT_EQ(record.value("clientName").toString(), "imaging-mac");

    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_gid, group->gr_gid);
    EXPECT_EQ(info.st_mode & 0777, 0070u) << "the group alone";

    const QJsonObject patched = runPython({hxtest::peersDir() + "/local_http_client.py", socketPath, "PATCH",
                                           "/configuration", R"({"server":"hx.imaging.example"})"});
    EXPECT_EQ(patched.value("status").toInt(), 200);
    EXPECT_TRUE(hxtest::fileContents(hxtest::tempPath("usr/local/etc/hxcld.plist")).contains("hx.imaging.example"));
    const QJsonObject read = runPython({hxtest::peersDir() + "/local_http_client.py", socketPath, "GET", "/configuration"});
    EXPECT_EQ(read.value("body").toString(), R"({"server":"hx.imaging.example"})");

    daemon.terminate();
    EXPECT_TRUE(daemon.waitForFinished(20000));
}

} // namespace
