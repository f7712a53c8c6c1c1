#pragma once
// The IVs of the protected requests this device has obeyed, per key, so that a captured request
// is never obeyed twice and no IV chosen for a reply is used twice under one key (a GCM nonce
// must never repeat). The server's commands carry no time, so only memory of what came
// guards against a replay: it is kept on disk, one file per key (named by a hash of the key,
// never the key), and survives restarts and crashes.
//
// Bounded: the last `capacity` requests per key are remembered (only requests whose tag
// verified are recorded, so replays and forgeries never push real ones out), and the file never
// holds more than twice that: when it is full, its newest half is copied over its front in place
// and the rest cut off, which needs no room beside it, and stays sound if a crash comes between.
// A file that cannot be compacted refuses the requests past its bound rather than grow (tried
// again after a growing pause). Files of older keys are removed beyond the last few.
//
// A request is recorded in two steps: `enqueue` checks it and keeps it in memory at once (a
// replay arriving meanwhile is refused), `waitRecorded` makes it durable before its command
// may run. Records queued together are written and synced together, by whichever caller
// waits first, so a burst costs one sync rather than one per command, and the bus's delivery
// thread never waits for the disk.
//
// The file: the header "HXSEEN2\n", then records of 28 bytes (request IV, reply IV, the CRC-32
// of those 24 bytes, big-endian). A damaged record is skipped and the ones after it kept (the
// record a compaction cut short was writing over is no damage: it was being dropped); a
// side file "<id>.kept" holds the count of records in the file, so that a file deleted,
// emptied or damaged while the daemon was down is reported at the next start. Files of the
// earlier form (24-byte records, no header, no side file) are read, a torn last record dropped,
// and rewritten.
//
// A file that cannot be opened, written or compacted is said once, the requests refused meanwhile
// summed, and tried again by itself.
//
// Thread-safe. Locks, in order: the sync lock (held across file writes), the memory lock, the
// lock of the waiting replies.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace msg::nats {

class ReplayGuard {
public:
    static constexpr int kDefaultCapacity = 16384;
    static constexpr int kIvSize = 12;
    static constexpr int kRecordSize = 2 * kIvSize + 4;
    static constexpr int kHeaderSize = 8;
    // Checked commands waiting for their replies; more are refused until some are answered.
    static constexpr std::size_t kMaxWaitingReplies = 65536;
    // The pause before a file that could not be opened or compacted is tried again: doubled at
    // each failure up to the longest.
    static constexpr int kFirstRetryMs = 250;
    static constexpr int kLongestRetryMs = 30000;
    // Refusals while the file cannot be kept are summed at most this often.
    static constexpr int kRefusalSumMs = 60000;
    // Makes a file's data durable (fdatasync's form).
    using SyncFunction = int (*)(int fd);

    // One checked request, from its check to its reply.
    struct Ticket {
        enum State { Queued, Recorded, Failed };
        std::string replyIV;
        const void* native = nullptr;
        std::atomic<int> state{Queued};
        bool replied = false; // under the waiting lock
        QString failure; // set before state becomes Failed
    };
    using TicketPtr = std::shared_ptr<Ticket>;

    // The checked requests that may still be answered, by reply IV. Shared with the messages
    // that carry them, which end their wait when they go.
    class WaitingReplies {
    public:
        void release(const TicketPtr& ticket);

    private:
        friend class ReplayGuard;
        std::mutex lock;
        std::unordered_map<std::string, TicketPtr> byReplyIV;
    };

    explicit ReplayGuard(int capacity = kDefaultCapacity);
    ~ReplayGuard();
    ReplayGuard(const ReplayGuard&) = delete;
    ReplayGuard& operator=(const ReplayGuard&) = delete;

    // Keeps the records in this folder (made 0700; a link, another account's folder or a file
    // in its place is moved aside); empty: memory only. Loads the current key's.
    void setFolder(const QString& folder);
    void setCapacity(int capacity);
    // The key now in use; loads what was kept for it.
    void setKey(const QByteArray& key);
    // How the files' data is made durable; fdatasync unless a test puts another in.
    void setSyncFunction(SyncFunction sync);

    // Checks a request's two IVs (exactly 12 bytes each, neither seen under the current key,
    // not equal) and records them in memory; null (with the reason) when refused. `native`
    // names the message the ticket belongs to.
    TicketPtr enqueue(const QByteArray& requestIV, const QByteArray& replyIV, const void* native, QString* why);
    // Returns once the ticket's record is on disk (true) or cannot be kept (false, with why).
    bool waitRecorded(const TicketPtr& ticket, QString* why);
    // The ticket still waiting for a reply with this IV for this message; null when none.
    TicketPtr waiting(const QByteArray& replyIV, const void* native) const;
    std::weak_ptr<WaitingReplies> waitingReplies() const { return m_waiting; }

    // enqueue and waitRecorded in one.
    bool claim(const QByteArray& requestIV, const QByteArray& replyIV, QString* why);
    // True once for a reply IV of a recorded request: the reply may be encrypted with it.
    bool takeReplyIV(const QByteArray& replyIV, QString* why = nullptr);

    // For tests and diagnostics.
    std::size_t size() const;
    std::size_t waitingCount() const;
    QString filePath() const;
    // The most the file of a key may hold, in bytes.
    qint64 fileBound() const;

private:
    struct Record {
        std::string requestIV;
        std::string replyIV;
    };

    void openFolderLocked();
    void closeLocked();
    void loadLocked();
    void failQueuedLocked(const QString& why);
    void rememberLocked(Record record);
    bool rewriteLocked(QString* error);
    bool compactInPlace(int capacity, QString* error);
    // Whether the unreadable stretch at `offset` is what a compaction cut short leaves.
    bool tornByCompaction(qint64 offset, qint64 length, qint64 size) const;
    void setFailingLocked(bool retryLater, const QString& error, int errorNumber);
    void noteRefusedLocked(std::size_t count, const QString& error);
    bool retryDueLocked() const;
    void writeKeptCountLocked();
    qint64 readKeptCountLocked() const;
    void pruneOtherKeysLocked();
    QString fileNameLocked() const;
    QString moveAsideLocked(const QString& name);
    bool syncQueued();

    std::mutex m_syncLock;
    mutable std::mutex m_lock;
    int m_capacity;
    QString m_folder;
    QString m_keyId;
    int m_dirFd = -1;
    // The open file and its extent: changed only under the sync lock (read there without the
    // memory lock).
    int m_fd = -1;
    int m_keptFd = -1;
    qint64 m_fileBytes = 0;
    std::size_t m_fileRecords = 0;
    std::deque<Record> m_order;
    std::unordered_set<std::string> m_seen;
    // Checked in memory, not yet on disk.
    std::string m_queuedBytes;
    std::vector<TicketPtr> m_queued;
    SyncFunction m_sync;
    // Said once while the file cannot be kept; what was refused meanwhile is summed.
    bool m_failing = false;
    qint64 m_refused = 0;
    qint64 m_refusedUnsaid = 0;
    qint64 m_sumSaidAtMs = 0;
    QString m_failingPath;
    // When the file that could not be opened or compacted is tried again, and the pause after that.
    qint64 m_retryAtMs = 0;
    int m_retryPauseMs = 0;
    std::shared_ptr<WaitingReplies> m_waiting = std::make_shared<WaitingReplies>();
};

} // namespace msg::nats
