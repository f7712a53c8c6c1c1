#pragma once
// The IVs of the protected requests this device has obeyed, per key, so that a captured request
// is never obeyed twice and no IV chosen for a reply is used twice under one key (a GCM nonce
// must never repeat). The server's commands carry no time, so only memory of what came
// guards against a replay: it is kept on disk, one file per key (named by a hash of the key,
// never the key), and survives restarts and crashes.
//
// Bounded: the last `capacity` requests per key are remembered (only requests whose tag
// verified are recorded, so replays and forgeries never push real ones out); files of older
// keys are removed beyond the last few. Each request is written and synced before it may run.
// A file is an append log of 24-byte records (request IV, reply IV); a torn last record (a
// crash mid-write, before the request ran) is ignored, and the log is rewritten through
// SafeFile when it has grown to twice the capacity.
//
// Thread-safe.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>

namespace msg::nats {

class ReplayGuard {
public:
    static constexpr int kDefaultCapacity = 16384;
    static constexpr int kIvSize = 12;

    explicit ReplayGuard(int capacity = kDefaultCapacity);
    ~ReplayGuard();
    ReplayGuard(const ReplayGuard&) = delete;
    ReplayGuard& operator=(const ReplayGuard&) = delete;

    // Keeps the records in this folder (made 0700); empty: memory only. Loads the current key's.
    void setFolder(const QString& folder);
    void setCapacity(int capacity);
    // The key now in use; loads what was kept for it.
    void setKey(const QByteArray& key);

    // Records a request's two IVs (their first 12 bytes) when neither was seen under the current
    // key and they differ; false (with the reason) otherwise, or when they could not be kept.
    bool claim(const QByteArray& requestIV, const QByteArray& replyIV, QString* why);
    // True once for a reply IV that claim recorded: the reply may be encrypted with it.
    bool takeReplyIV(const QByteArray& replyIV);

    // For tests and diagnostics.
    std::size_t size() const;
    QString filePath() const;

private:
    struct Record {
        std::string requestIV;
        std::string replyIV;
    };

    void loadLocked();
    void closeLocked();
    bool appendLocked(const Record& record, QString* why);
    void rememberLocked(Record record);
    void compactLocked();
    void pruneOtherKeysLocked();

    mutable std::mutex m_lock;
    int m_capacity;
    QString m_folder;
    QString m_keyId;
    int m_fd = -1;
    std::size_t m_fileRecords = 0;
    std::deque<Record> m_order;
    std::unordered_set<std::string> m_seen;
    std::deque<std::string> m_pendingOrder;
    std::unordered_set<std::string> m_pending;
};

} // namespace msg::nats
