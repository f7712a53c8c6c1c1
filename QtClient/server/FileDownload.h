#pragma once
// One single-file download ("dlFI") from the relay or the server over a direct TLS connection:
// the 32-byte request header out, the 44-byte reply header back, then exactly the announced
// number of bytes, checked against the reply's CRC-32. The bytes go to a temporary file beside
// the target and replace the target only once they are all there and pass the check, so a
// broken or short transfer never leaves a partial file under the target's name. A request
// whose crc and size match what the reply announces transfers nothing. In QA mode registered
// FileDownloadMock objects answer instead of the network.
//
// Main thread; a try blocks it for the whole transfer (every socket wait ends on shutdown).

#include "QtClient/server/FileDownloadRequest.h"
#include "QtClient/server/RequestRouting.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <set>

class DravikRequest;

namespace HX::client {

class Connector;
class FileDownloadMock;

class FileDownload {
public:
    enum Result : qint32 {
        success = 0,
        cannotLoadData = 13,
        separator = 128,
        askAgain = 129,
        commsError = 130,
        couldNotConnect = 131,
        crcError = 132,
        minus1 = -1,
        minus6 = -6,
        minus7 = -7,
        minus9 = -9,
        connectionClosed = -10,
        undefined = -11,
    };

    class Attempt;

    FileDownload(FileDownloadRequest request, const RequestRouting& routing, Connector& connector);
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    // One try on one upstream, on a fresh socket.
    Result attempt();

    const FileDownloadRequest& request() const { return request_; }
    RequestDestination destination() const { return destination_; }
    const DravikRequest& header() const { return *header_; }

    // QA mode: on with the first mock and never off again.
    static void addQAMock(FileDownloadMock* mock);
    static void removeQAMock(FileDownloadMock* mock);
    static bool qaMode() { return qaMode_; }
    static quint32 qaUnknownMocks() { return qaUnknownMocks_; }
    // Tests only: QA mode off, no mocks, counter 0.
    static void resetForTests();

    // The name the data is received under before it replaces the target.
    static QString temporaryPath(const QString& targetFilePath);

private:
    FileDownloadRequest request_;
    RequestDestination destination_;
    Connector* connector_;
    std::unique_ptr<DravikRequest> header_;

    static bool qaMode_;
    static std::set<FileDownloadMock*> qaMocks_;
    static quint32 qaUnknownMocks_;
};

// "success", "cannotLoadData", ...; empty for a value outside the list.
QString toArg(FileDownload::Result result);

} // namespace HX::client
