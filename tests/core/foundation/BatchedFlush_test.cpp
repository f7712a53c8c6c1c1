// Files made durable together, and the early flushes of a large file while it is written.
#include "core/foundation/BatchedFlush.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Event = std::pair<std::string, QString>; // step, path

// Records what the flusher reports, from whichever thread it reports on.
class Recorder {
public:
    Recorder()
    {
        HX::BatchedFlush::setObserverForTests([this](const char* step, const QString& path) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.emplace_back(step, path);
        });
    }
    ~Recorder() { HX::BatchedFlush::setObserverForTests({}); }
    std::vector<Event> events() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    int count(const char* step, const QString& path) const
    {
        int n = 0;
        for (const Event& event : events())
            n += event.first == step && event.second == path;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// A file with a little data, open for writing; closed by the test or at the end.
struct OpenFile {
    explicit OpenFile(const QString& name)
        : path(hxtest::tempPath(name))
    {
        QDir().mkpath(QFileInfo(path).path());
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "data", 4), 4);
    }
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    QString path;
    int fd = -1;
};

constexpr qint64 kEarly = HX::BatchedFlush::kEarlyFlushBytes;

TEST(BatchedFlush, ListedFilesAreFlushedOnceEachAndTheListEmpties)
{
    Recorder recorder;
    OpenFile a(QStringLiteral("batch/a")), b(QStringLiteral("batch/b"));
    HX::BatchedFlush durable;
    durable.add(a.fd, a.path);
    ::close(b.fd);
    b.fd = -1;
    durable.add(-1, b.path); // already closed
    EXPECT_FALSE(durable.isEmpty());
    ASSERT_TRUE(durable.flush());
    EXPECT_TRUE(durable.isEmpty());
    EXPECT_EQ(recorder.events(), (std::vector<Event>{{"flushed", a.path}, {"flushed", b.path}}));
    EXPECT_TRUE(durable.flush()); // nothing left
    EXPECT_EQ(recorder.events().size(), 2u);
}

TEST(BatchedFlush, ALargeFileIsFlushedEarlyWhileItIsWrittenAndAllOfItAtTheEnd)
{
    Recorder recorder;
    OpenFile big(QStringLiteral("early/big")), small(QStringLiteral("early/small"));
    HX::BatchedFlush durable;
    // Below the mark nothing is flushed early.
    durable.written(small.fd, small.path, kEarly - 1);
    durable.add(small.fd, small.path);
    // The mark reached: the data so far goes to the disk beside the transfer.
    durable.written(big.fd, big.path, kEarly / 2);
    durable.written(big.fd, big.path, kEarly / 2);
    ::close(big.fd); // the helper holds its own descriptor
    big.fd = -1;
    durable.add(-1, big.path);
    ASSERT_TRUE(durable.flush());

    const std::vector<Event> events = recorder.events();
    EXPECT_EQ(recorder.count("early", small.path), 0);
    EXPECT_EQ(recorder.count("early", big.path), 1);
    EXPECT_EQ(recorder.count("flushed", big.path), 1);
    EXPECT_EQ(recorder.count("flushed", small.path), 1);
    // The early flush has ended before the final one starts.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), (Event{"early", big.path}));
}

TEST(BatchedFlush, ALargeFilesTailIsFlushedEarlyWhenItIsAdded)
{
    Recorder recorder;
    OpenFile big(QStringLiteral("tail/big"));
    HX::BatchedFlush durable;
    durable.written(big.fd, big.path, kEarly);
    ASSERT_TRUE(durable.flush()); // nothing listed yet; the early flush has ended
    ASSERT_EQ(recorder.count("early", big.path), 1);
    durable.written(big.fd, big.path, 1024); // below the mark
    durable.add(big.fd, big.path);           // the last part goes now, before flush()
    ASSERT_TRUE(durable.flush());
    EXPECT_EQ(recorder.events(),
              (std::vector<Event>{{"early", big.path}, {"early", big.path}, {"flushed", big.path}}));
}

// A failed early flush makes its file's data undurable: a later flush of the file system or of
// the file on another descriptor would not report the lost write again.
TEST(BatchedFlush, AFailedEarlyFlushFailsTheFilesFlushUntilTheFileIsTakenOff)
{
    Recorder recorder;
    OpenFile kept(QStringLiteral("fail/kept")), lost(QStringLiteral("fail/lost"));
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    HX::BatchedFlush durable;
    durable.add(kept.fd, kept.path);
    // A pipe cannot be flushed (EINVAL): it stands for a file whose writeback failed.
    durable.written(pipeEnds[1], lost.path, kEarly);
    durable.add(lost.fd, lost.path);
    QString failed;
    errno = 0;
    EXPECT_FALSE(durable.flush(&failed));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(failed, lost.path);
    EXPECT_FALSE(durable.isEmpty()); // the failed file stays listed
    EXPECT_EQ(recorder.count("flushed", kept.path), 1);
    EXPECT_EQ(recorder.count("flushed", lost.path), 0);
    EXPECT_FALSE(durable.flush(&failed)) << "asking again does not make it durable";

    durable.remove(lost.path);
    EXPECT_TRUE(durable.flush());
    EXPECT_TRUE(durable.isEmpty());
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace
