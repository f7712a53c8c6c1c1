// The file downloads of the server connection over the binary protocol.
#include "QtClient/server/ServerConnection.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

namespace HX {

namespace {

struct DownloadRetry {
    const char* reason;
    ServerConnection::RetryMechanism mechanism;
};

// The results worth another try and how; every other one is final.
const DownloadRetry* retryFor(client::FileDownload::Result result)
{
    static const DownloadRetry askAgain{"upstream answered 'Ask Again' (dravik downloading or max client limit hit)",
                                        {30, 750, 10000}};
    static const DownloadRetry comms{"Communication error", {20, 1000, 10000}};
    static const DownloadRetry crc{"CRC error while downloading", {30, 750, 10000}};
    static const DownloadRetry closed{"Connection closed by upstream - could be overloaded upstream or dravik is "
                                      "downloading requested files",
                                      {30, 750, 10000}};
    switch (result) {
    case client::FileDownload::askAgain: return &askAgain;
    case client::FileDownload::commsError:
    case client::FileDownload::couldNotConnect: return &comms;
    case client::FileDownload::crcError: return &crc;
    case client::FileDownload::connectionClosed: return &closed;
    default: return nullptr;
    }
}

} // namespace

qint32 ServerConnection::downloadFile(const client::FileDownloadRequest& request)
{
    client::FileDownload download(request, *routing_, connector_);
    connector_.initLoop();
    struct ExitLoop {
        client::Connector& connector;
        ~ExitLoop() { connector.exitLoop(); }
    } exitLoop{connector_};

    unsigned attempt = 0;
    for (;;) {
        const client::FileDownload::Result result = download.attempt();
        LOG_TRACE("[%1] - download attempt (%2, %3) result = %4", "downloadFile", request.fileNumber(),
                  request.version, result);
        if (result == client::FileDownload::success)
            exchangeWentThrough();
        const DownloadRetry* retry = retryFor(result);
        if (!retry)
            return result;
        // A relay that cut this try's reply short is left for the next upstream at once, without a wait.
        if (!isShutdownRequested() && connector_.skipCutUpstream()) {
            attempt = 0;
            continue;
        }
        if (wait_for_retry(attempt, retry->mechanism, "downloadFile", QString::fromLatin1(retry->reason), true)) {
            // Each try goes where the connector now points: a relay found dead meanwhile is left.
            attempt = connector_.skipDeadUpstream() ? 0 : attempt + 1;
            continue;
        }
        if (isShutdownRequested() || !connector_.forceNext())
            break;
        attempt = 0;
    }
    connector_.resetUpstreamList("downloadFile");
    return client::FileDownload::undefined;
}

client::FileDownload::Result ServerConnection::downloadMacFileFork(unsigned int fileNumber, unsigned int version,
                                                                   char fork, const QString& path)
{
    client::FileDownloadRequest request(fileNumber, version, fork);
    request.targetFilePath = path;
    return static_cast<client::FileDownload::Result>(downloadFile(request));
}

} // namespace HX
