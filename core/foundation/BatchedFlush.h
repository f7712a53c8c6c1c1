#pragma once
// Files written one after another and made durable together. Each file's writeback starts as
// soon as it is added, so the disk works beside whatever comes next, and flush() then waits for
// all of them: N small files cost about one journal commit instead of N, and no file's data is
// missing from the disk once flush() has returned true. Whatever depends on the files (a rename,
// a status report) comes after flush(). A listed file must keep its name until flush(); one that
// is deleted meanwhile is taken off the list with remove(). One thread at a time.

#include <QString>
#include <QStringList>

#include <functional>

namespace HX {

class BatchedFlush {
public:
    BatchedFlush() = default;
    BatchedFlush(const BatchedFlush&) = delete;
    BatchedFlush& operator=(const BatchedFlush&) = delete;
    // Flushes what is still listed; a failure here is not reported (nothing was promised).
    ~BatchedFlush();

    // fd: the file open for writing, its own buffers already flushed, or -1 when it is closed.
    void add(int fd, const QString& path);
    void remove(const QString& path);
    // Waits until every listed file's data is on disk and empties the list. False at the first
    // file that could not be flushed, its path in *failed; the files after it stay listed.
    bool flush(QString* failed = nullptr);
    bool isEmpty() const { return m_paths.isEmpty(); }

    // Tests only: called with "flushed" and the path once a file's data is on disk.
    static void setObserverForTests(std::function<void(const char* step, const QString& path)> observer);

private:
    QStringList m_paths;
};

// Asks the system to start writing the file's dirty data now, without waiting for it.
void startWriteback(int fd);

} // namespace HX
