// Content writers streaming a reply body into a real loopback socket in steps.
#include "core/relay/DravikWriterFromByteArray.h"
#include "core/relay/DravikWriterFromFile.h"

#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// A connected plain socket pair on loopback: the writer writes into `sender`.
class SocketPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        sender.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(sender.waitForConnected(5000));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        receiver.reset(server.nextPendingConnection());
        HX::DravikWriterFromFile::statsOnCompletion(nullptr);
    }

    QByteArray received(qint64 count)
    {
        QByteArray data;
        while (data.size() < count) {
            sender.flush();
            if (!receiver->waitForReadyRead(5000))
                break;
            data += receiver->readAll();
        }
        return data;
    }

    QString makeFile(const QByteArray& content)
    {
        const QString path = hxtest::tempPath(QStringLiteral("region.bin"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTcpServer server;
    QSslSocket sender;
    std::unique_ptr<QTcpSocket> receiver;
};

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

} // namespace

TEST_F(SocketPair, ByteArrayWriterHandsOverInSteps)
{
    HX::DravikWriterFromByteArray empty{QByteArray()};
    size_t written = 99;
    EXPECT_FALSE(empty.write(sender, 4, written));
    EXPECT_EQ(written, 0u);

    HX::DravikWriterFromByteArray writer{QByteArray("0123456789")};
    EXPECT_EQ(writer.size(), 10u);
    std::vector<std::pair<bool, size_t>> steps;
    bool more = true;
    while (more) {
        more = writer.write(sender, 4, written);
        steps.emplace_back(more, written);
    }
    const std::vector<std::pair<bool, size_t>> expected{{true, 4}, {true, 4}, {false, 2}};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(received(10), QByteArray("0123456789"));
}

TEST_F(SocketPair, FileWriterReadsThroughOneBoundedBuffer)
{
    const QByteArray content = pattern(100000);
    quint64 completed = 0;
    int completions = 0;
    HX::DravikWriterFromFile::statsOnCompletion([&](quint64 bytes) {
        completed = bytes;
        ++completions;
    });
    HX::DravikWriterFromFile writer(makeFile(content), 0, 0);
    EXPECT_EQ(writer.size(), 100000u);

    // 65536 bytes in 16 steps of 4096, then the remaining 34464 from the same buffer.
    size_t written = 0;
    int calls = 0;
    quint64 total = 0;
    while (writer.write(sender, 4096, written)) {
        total += written;
        ++calls;
        if (total == 65536) {
            EXPECT_EQ(calls, 16);
        }
    }
    total += written;
    EXPECT_EQ(total, 100000u);
    EXPECT_EQ(calls, 24) << "16 calls for the first buffer, 9 for the second, the last one returning false";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completed, 100000u);
    EXPECT_EQ(received(100000), content);
}

TEST_F(SocketPair, FileWriterFromAnOffsetSendsTheTail)
{
    const QByteArray content = pattern(5000);
    HX::DravikWriterFromFile writer(makeFile(content), 1000, 0);
    EXPECT_EQ(writer.size(), 4000u);
    size_t written = 0;
    while (writer.write(sender, 100000, written)) {
    }
    EXPECT_EQ(received(4000), content.mid(1000));
}

TEST_F(SocketPair, ZeroLengthRegionCompletesAtOnce)
{
    std::vector<quint64> completions;
    HX::DravikWriterFromFile::statsOnCompletion([&](quint64 bytes) { completions.push_back(bytes); });
    const QString path = makeFile(pattern(300));
    HX::DravikWriterFromFile writer(path, 300, 0);
    size_t written = 0;
    EXPECT_FALSE(writer.write(sender, 4096, written));
    EXPECT_EQ(completions, std::vector<quint64>{0});
}

TEST_F(SocketPair, CompletionWithoutStatisticsDoesNotThrow)
{
    HX::DravikWriterFromFile writer(makeFile(pattern(10)), 0, 0);
    size_t written = 0;
    EXPECT_NO_THROW({
        while (writer.write(sender, 4, written)) {
        }
    });
}

TEST_F(SocketPair, FileWriterFailuresNameTheirStep)
{
    struct Row {
        const char* name;
        quint64 start;
        quint64 end;
        bool missingFile;
        const char* step;
    };
    const Row rows[] = {
        {"region ending before the file's end", 0, 50, false, "file size consistency check"},
        {"start beyond the file", 500, 600, false, "file size consistency check"},
        {"file that cannot be opened", 0, 10, true, "file open"},
    };
    for (const Row& row : rows) {
        const QString path = row.missingFile ? hxtest::tempPath(QStringLiteral("absent")) : makeFile(pattern(100));
        HX::DravikWriterFromFile writer(path, row.start, row.end);
        size_t written = 0;
        try {
            writer.write(sender, 4096, written);
            ADD_FAILURE() << row.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("I/O error during %1 step: reason=").arg(row.step)))
                << row.name << ": " << e.what();
        }
    }
}

TEST_F(SocketPair, FileThatChangedSizeBeforeSendingIsRefused)
{
    const QString path = makeFile(pattern(100));
    HX::DravikWriterFromFile writer(path, 0, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    size_t written = 0;
    EXPECT_THROW(writer.write(sender, 4096, written), std::runtime_error);
}

TEST_F(SocketPair, AFileCutShortWhileSendingFailsInsteadOfStalling)
{
    const QString path = makeFile(pattern(100000));
    HX::DravikWriterFromFile writer(path, 0, 0);
    size_t written = 0;
    ASSERT_TRUE(writer.write(sender, 65536, written));
    EXPECT_EQ(written, 65536u);
    ASSERT_TRUE(QFile::resize(path, 65536));
    try {
        writer.write(sender, 65536, written);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("I/O error during file read step"))) << e.what();
    }
}

TEST_F(SocketPair, CompletionCallbackRunsAtDestructionAndItsExceptionIsLogged)
{
    hxtest::LogFile log;
    bool ran = false;
    {
        auto writer = std::make_unique<HX::DravikWriterFromFile>(makeFile(pattern(10)), 0, 0);
        writer->completionCallback([&] {
            ran = true;
            throw std::runtime_error("disk went away");
        });
        // Destroyed without having sent anything.
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.containing(QStringLiteral("Exception from completion callback: disk went away")).size(), 1);
}
