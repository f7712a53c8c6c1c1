#pragma once
// Downloads one HTTP(S) resource into a file, with resume and counted retries. While the
// client's message-bus connection runs through a Dravik relay, the resource is first fetched
// through that relay's HTTPS fileset port with the device's client certificate, and from its
// own URL when the relay fails and the caller allows it.
//
// A file that is not open when handed over is downloaded beside itself, into "<name>.part",
// and renamed over the name only once the whole resource is there, so the name never holds a
// partial or wrong-sized download; the ".part" file carries what failed attempts (and the
// relay attempt) wrote, and the next attempt or call resumes from it. A file that is already
// open is the caller's to place: the bytes go straight into it, from its end.
//
// Blocks the calling thread: during each transfer (the transport's blocking wait) and during
// the pauses between attempts, which end early when the daemon shuts down. Keeps no state
// between calls; each caller makes its own instance. Every step is virtual so a subclass can
// replace it.

#include <QByteArray>
#include <QFile>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace HX::client {
class Connector;
}

struct DownloadRange {
    quint64 start = 0;            // offset in the resource of the file's first byte
    std::optional<quint64> end;   // last byte wanted (inclusive); none: up to the end

    // "bytes=<start>-[<end>]"; empty for the whole resource.
    QByteArray toHttpHeader() const;
};

class DownloadError : public std::runtime_error {
public:
    DownloadError(const QString& what, qint32 status);
    // The status of the last failed attempt: HTTP status or a negated network error.
    qint32 httpStatus;
};

class DownloadManager {
public:
    // Built by the caller for the length of one call.
    struct RequestMetaData {
        const QUrl& url;
        std::shared_ptr<QFile>& file;     // receives the resource from range.start on
        std::chrono::seconds timeout;     // transfer time-out of each attempt
        qint32 maxRetries;                // attempts after the first one
        DownloadRange range;
    };

    static constexpr int kDravikFilesetPort = 20030;

    DownloadManager() = default;
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // Downloads or throws: std::logic_error when a relay is required but not in use,
    // std::runtime_error for a file that cannot be written, DownloadError when the attempts
    // are used up.
    virtual void downloadUrl(const RequestMetaData& meta, bool allowDirect) const;
    virtual ~DownloadManager();
    virtual bool isConnectedToDravik() const;
    // The bus server the client is attached to; empty when none.
    virtual QUrl getCurrentUpstreamUrl() const;
    virtual QNetworkRequest prepareDravikRequest(const QUrl& url, std::chrono::seconds timeout) const;
    virtual QNetworkRequest prepareDirectRequest(const QUrl& url, std::chrono::seconds timeout) const;
    // The attempts of one request; its Range header is set anew for each.
    virtual void executeDownloadRequest(QNetworkRequest request, const RequestMetaData& meta) const;

    // The catalog's connector, whose rule takes a failed relay out of use; null without one.
    static HX::client::Connector* catalogConnector();

    // Where a closed file is staged until it is complete.
    static QString partialPath(const QString& target);

    // Tests only: the pause between attempts (3 s) and the relays' fileset port.
    static void setRetryPauseForTests(std::chrono::milliseconds pause);
    static void setDravikFilesetPortForTests(int port);
    static void resetForTests();
};
