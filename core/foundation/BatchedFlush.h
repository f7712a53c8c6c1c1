#pragma once
// Files written one after another and made durable together. Each file's writeback starts as
// soon as it is added, so the disk works beside whatever comes next, and flush() then makes all
// of them durable with one flush of their file system: N small files cost one journal commit and
// one cache flush instead of N of each. Once flush() has returned true no listed file's data is
// missing from the disk; whatever depends on the files (a rename, a status report) comes after
// it. A listed file keeps its name until flush(); one deleted meanwhile is taken off with
// remove(). One thread at a time.
//
// A large file also reports its progress with written(): a disk with a volatile cache (a virtual
// machine's disk, most SSDs) keeps what it was given until it is asked to flush, so one flush at
// the end would wait for the whole file. A helper thread flushes the file's data so far every
// kEarlyFlushBytes instead, beside the transfer, and flush() waits only for the tail. These early
// flushes only start the work sooner: flush() still flushes everything.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace HX {

class BatchedFlush {
public:
    static constexpr qint64 kEarlyFlushBytes = qint64(32) << 20;

    BatchedFlush();
    BatchedFlush(const BatchedFlush&) = delete;
    BatchedFlush& operator=(const BatchedFlush&) = delete;
    // Flushes what is still listed; a failure here is not reported (nothing was promised).
    ~BatchedFlush();

    // fd: the file, open for writing with its own buffers flushed, or -1 when it is closed.
    void add(int fd, const QString& path);
    // The file at path (fd open for writing, its own buffers flushed) has `bytes` more on disk:
    // starts their writeback, and an early flush once enough has come since the last one.
    void written(int fd, const QString& path, qint64 bytes);
    void remove(const QString& path);
    // Waits until every listed file's data is on disk and empties the list. False when a file
    // could not be made durable, its path in *failed (errno tells why); the list is kept then.
    bool flush(QString* failed = nullptr);
    bool isEmpty() const { return m_files.empty(); }

    // Tests only: called with "flushed" and the path once a file's data is on disk, and with
    // "early" from the helper thread once an early flush of that file has ended.
    static void setObserverForTests(std::function<void(const char* step, const QString& path)> observer);

private:
    class EarlyFlusher;
    struct Listed {
        QString path;
        dev_t device;
    };
    void closeVolumes();

    std::vector<Listed> m_files;
    // One open item on each file system of the listed files, opened before their data was
    // written out, so that the flush also reports a write-back failure of that time.
    std::map<dev_t, int> m_volumes;
    std::unique_ptr<EarlyFlusher> m_early; // started by the first large file
    qint64 m_sinceEarly = 0;               // bytes written since the last early flush was started
    int m_growing = -1;                    // the file written() was last called for
};

// Platform halves. Asks the system to start writing the file's dirty data, without waiting.
void startWriteback(int fd);
// Writes out and waits for every dirty item of the file system that fd is on, and makes it
// durable; false (errno set) when some data could not be written.
bool flushFileSystem(int fd);
// Writes out and waits for the data of the one file fd is open on, and makes it durable; false
// (errno set) when it could not.
bool flushFileData(int fd);

} // namespace HX
