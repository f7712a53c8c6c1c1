#pragma once
// Rate-limits the log lines of rejected TLS connections: one report per kind of rejection and
// window, with the count of silent repeats in the next report. Keyed by the peer's certificate
// (or its address when it showed none) and the error text; when the table is full new
// rejections are keyed by address, and past twice its size by the error alone, so the table
// stays bounded. Thread-safe.

#include <QString>

#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace HX {

class TlsRejectionLog {
public:
    enum KeyKind : qint32 { KeyedByCertificate = 0, KeyedByAddress = 1, KeyedByError = 2 };

    struct Entry {
        std::chrono::steady_clock::time_point lastReported;
        std::chrono::steady_clock::time_point lastSeen;
        quint32 suppressed = 0;
    };

    struct Result {
        quint32 suppressed = 0;
        KeyKind kind = KeyedByCertificate;
        bool report = false;
    };

    TlsRejectionLog(std::chrono::seconds window, size_t maximumEntries);

    Result record(const QString& peerAddress, const QString& certificateInfo, const QString& errorText,
                  std::chrono::steady_clock::time_point now);
    size_t size() const;

private:
    std::chrono::seconds window_;
    size_t maximumEntries_;
    std::chrono::steady_clock::time_point lastPrune_{};
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, Entry> entries_;
};

} // namespace HX
