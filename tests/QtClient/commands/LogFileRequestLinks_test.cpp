// A log file the server asks for over the bus is read as root from folders that local accounts
// can write (their own logs): a link they leave at the file's name, or a folder on its path that
// they swap for a link while the daemon reads, never lets root read a file the request did not
// name or one outside the log folders.
#include "support/RecordingMessagingController.h"
#include "support/TestRoot.h"

#include "QtClient/commands/ClientSubscriptionController.h"

#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using HX::client::ClientSubscriptionController;

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class LogFileRequest : public ::testing::Test {
protected:
    void SetUp() override { m_handlers = std::make_unique<ClientSubscriptionController>(&m_bus); }

    hxtest::RecordingMessagingController::Reply logContents(const QString& path)
    {
        const size_t before = m_bus.replies.size();
        const QByteArray payload = QJsonDocument(QJsonObject{{"path", path}}).toJson(QJsonDocument::Compact);
        m_handlers->onClientMsg(msg::Message("client.1234.get_log_contents", payload));
        EXPECT_EQ(m_bus.replies.size(), before + 1) << path.toStdString();
        return m_bus.replies.empty() ? hxtest::RecordingMessagingController::Reply{} : m_bus.replies.back();
    }

    hxtest::RecordingMessagingController m_bus;
    std::unique_ptr<ClientSubscriptionController> m_handlers;
};

// A link at the requested name is not read, wherever it leads: also to a file that could be
// asked for by its own name (another account's log, the daemon's own).
TEST_F(LogFileRequest, ALinkAtTheRequestedNameIsNotFollowed)
{
    const QString logs = HX::systemPath("/Users/alice/Library/Logs/");
    writeFile(HX::systemPath("/Users/bob/Library/Logs/private.log"), "bob's log");
    writeFile(HX::systemPath("/private/var/log/hxcld.log"), "the daemon's log");
    writeFile(logs + "own.log", "alice's log");
    const struct {
        const char* name;
        const char* target;
    } rows[] = {
        {"to another account's log", "/Users/bob/Library/Logs/private.log"},
        {"to the daemon's log", "/private/var/log/hxcld.log"},
        {"to a log beside it", "/Users/alice/Library/Logs/own.log"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString link = logs + QStringLiteral("link-%1.log").arg(++n);
        ASSERT_TRUE(QFile::link(HX::systemPath(QString::fromLatin1(row.target)), link));
        const auto reply = logContents(link);
        EXPECT_EQ(reply.code, 403);
        EXPECT_EQ(reply.description, "Reading this file is not allowed");
        EXPECT_TRUE(reply.payload.isEmpty()) << reply.payload.toStdString();
    }
    EXPECT_EQ(logContents(logs + "own.log").payload, "alice's log") << "the file itself is read";
}

// A folder of the requested path changes from a folder to a link out of the log folders and back
// as fast as an account can swap them, while the server asks for the file again and again: each
// answer is the log or a refusal, never what lies outside.
TEST_F(LogFileRequest, AFolderSwappedForALinkMidRequestNeverYieldsAFileOutsideTheLogFolders)
{
    const QString logs = HX::systemPath("/Users/alice/Library/Logs/");
    writeFile(logs + "app/today.log", "alice's log");
    writeFile(HX::systemPath("/etc/hidden/today.log"), "a secret");
    ASSERT_TRUE(QFile::link(HX::systemPath("/etc/hidden"), logs + "swap"));
    const QByteArray app = QFile::encodeName(logs + "app");
    const QByteArray swap = QFile::encodeName(logs + "swap");

    std::atomic<bool> done{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!done.load()) {
            if (::syscall(SYS_renameat2, AT_FDCWD, app.constData(), AT_FDCWD, swap.constData(), RENAME_EXCHANGE) != 0)
                return;
            ++swaps;
        }
    });
    int read = 0, refused = 0, leaked = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && leaked == 0) {
        const auto reply = logContents(logs + "app/today.log");
        if (reply.payload == "alice's log")
            ++read;
        else if (reply.payload.isEmpty() && reply.code != 0)
            ++refused;
        else
            ++leaked;
        m_bus.replies.clear();
    }
    done = true;
    swapper.join();
    ASSERT_GT(swaps.load(), 100) << "the swap needs RENAME_EXCHANGE on the test's file system";
    EXPECT_EQ(leaked, 0) << "read " << read << ", refused " << refused;
    EXPECT_GT(read + refused, 100);
}

} // namespace
