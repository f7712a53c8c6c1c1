/*
 * Decides whether a rejected connection deserves a log line, using a mutex-guarded map of recent
 * rejections. The caller supplies the time, and the result says whether to report, how many
 * repeats were silent and what the key was.
 */
#include "core/relay/TlsRejectionLog.h"

namespace HX {

TlsRejectionLog::TlsRejectionLog(std::chrono::seconds window, size_t maximumEntries)
    : window_(window), maximumEntries_(maximumEntries)
{
}

size_t TlsRejectionLog::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

TlsRejectionLog::Result TlsRejectionLog::record(const QString& peerAddress, const QString& certificateInfo,
                                                const QString& errorText, std::chrono::steady_clock::time_point now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Pruning goes by lastSeen, so a rejection that keeps recurring retains its entry and its
    // count.
    if (entries_.size() > 1024 && now - lastPrune_ >= std::chrono::seconds(60)) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (now - it->second.lastSeen >= window_)
                it = entries_.erase(it);
            else
                ++it;
        }
        lastPrune_ = now;
    }

    KeyKind kind = certificateInfo.isEmpty() ? KeyedByAddress : KeyedByCertificate;
    std::pair<QString, QString> key(certificateInfo.isEmpty() ? peerAddress : certificateInfo, errorText);
    // Keys already in the table keep their precise entry. With a maximum of 100, new keys fall
    // back to the address from 100 entries and to the error text from 200.
    if (entries_.size() >= maximumEntries_ && entries_.find(key) == entries_.end()) {
        kind = KeyedByAddress;
        key.first = peerAddress;
        if (entries_.size() >= 2 * maximumEntries_ && entries_.find(key) == entries_.end()) {
            kind = KeyedByError;
            key.first.clear();
        }
    }

    auto found = entries_.find(key);
    if (found == entries_.end()) {
        entries_.emplace(key, Entry{now, now, 0});
        return Result{0, kind, true};
    }
    Entry& entry = found->second;
    entry.lastSeen = now;
    // With a 60 s window and rejections at 0, 10, 20 and 70 s, those at 0 and 70 are reported, the
    // latter with 2 suppressed.
    if (now - entry.lastReported < window_) {
        ++entry.suppressed;
        return Result{0, KeyedByCertificate, false};
    }
    entry.lastReported = now;
    const quint32 suppressed = entry.suppressed;
    entry.suppressed = 0;
    return Result{suppressed, kind, true};
}

} // namespace HX
