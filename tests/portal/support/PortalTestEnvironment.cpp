/*
 * Gives each test its own temporary folder, which the listener creates at the start and deletes at
 * the end, and on which the path helpers build. The listener also resets the process-wide logger,
 * dependency container and system root, so that state does not pass from one test to the next.
 * Child programs and event-loop waits share the bounded helpers here.
 */
#include "support/PortalTestEnvironment.h"

#include "portal/src/DependencyContainer.h"

#include "portal/src/utils/KioskLogger.h"

#include "core/foundation/SystemRoot.h"
#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace portaltest {

namespace {
// Null between tests; tempDir() then falls back to the system's temporary folder.
std::unique_ptr<QTemporaryDir> g_dir;
}

void TempHomeListener::OnTestStart(const ::testing::TestInfo&)
{
    g_dir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", g_dir->path().toLocal8Bit());
    QDir().mkpath(g_dir->path() + QStringLiteral("/root"));
    HX::setSystemRoot(g_dir->path() + QStringLiteral("/root"));
    KioskLogger::instance().resetForTest();
}

void TempHomeListener::OnTestEnd(const ::testing::TestInfo&)
{
    // The logger and the container are emptied while the folder still exists; destroying g_dir
    // last removes it with its contents.
    KioskLogger::instance().resetForTest();
    DependencyContainer::instance().clear();
    HX::setSystemRoot(QStringLiteral("/"));
    g_dir.reset();
}

QString tempDir()
{
    return g_dir ? g_dir->path() : QDir::tempPath();
}

QString tempPath(const QString& name)
{
    return tempDir() + QLatin1Char('/') + name;
}

QString rootPath(const QString& path)
{
    // The path must begin with a slash: /usr/local/etc becomes root/usr/local/etc in the test's
    // folder.
    return tempDir() + QStringLiteral("/root") + path;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion marks the test as failed and leaves only this function; the caller
    // carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString testdata(const QString& name)
{
    return QStringLiteral(HX_PORTAL_TESTDATA) + QLatin1Char('/') + name;
}

int run(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input,
        int timeoutMs)
{
    return hxtest::runProgram(program, args, out, err, timeoutMs, input,
                              {{QStringLiteral("PYTHONPATH"), QStringLiteral(HX_GPB_PYTHONPATH)}});
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it is checked at least once, even with a
    // time-out of 0.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The short sleep keeps the loop from using a full core while no events are pending.
        QThread::msleep(1);
    }
    return true;
}

int runPython(const QStringList& args, QByteArray* out, QByteArray* err, const QByteArray& input)
{
    return run(QStringLiteral(HX_PYTHON3), args, out, err, input);
}

int writeDaemonConfiguration(quint16 kioskPort, QByteArray* err)
{
    QDir().mkpath(rootPath(QStringLiteral("/usr/local/etc")));
    // The port reaches the script as JSON on its stdin; for port 5000 the object is {"kioskPort":
    // 5000}.
    return runPython({testdata(QStringLiteral("make_plist.py")), QStringLiteral("xml"),
                      rootPath(QStringLiteral("/usr/local/etc/hxcld.plist"))},
                     nullptr, err, QJsonDocument(QJsonObject{{"kioskPort", int(kioskPort)}}).toJson());
}

} // namespace portaltest
