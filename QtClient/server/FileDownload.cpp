/*
 * Runs one try of a file request. The constructor encodes the request into a wire header and
 * derives the destination from it; attempt() then gets a socket from the Connector and hands it to
 * an Attempt. That object exchanges headers, lets analyseReply() decide through state_ whether
 * data follows, and leaves the outcome in result_. After a failure attempt() asks the Connector
 * whether to leave the upstream, while it still holds the socket. In QA mode the static mock set
 * answers before a socket is requested.
 */
#include "QtClient/server/FileDownload.h"

#include "QtClient/server/Connector.h"
#include "QtClient/server/FileDownloadMock.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/Logger.h"
#include "core/platform/ResourceFork.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequest.h"
#include "core/transport/SslSocket.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cstdio>
#include <unistd.h>

namespace HX::client {

namespace {

// Manifests and revision containers: the daemon alone writes them.
constexpr QFile::Permissions kDownloadedFileMode =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

} // namespace

bool FileDownload::qaMode_ = false;
// Borrowed pointers: a mock takes itself out in its destructor. The set is ordered by address, so
// when two mocks match one request, the order of registration does not decide which answers.
std::set<FileDownloadMock*> FileDownload::qaMocks_;
quint32 FileDownload::qaUnknownMocks_ = 0;

QString toArg(FileDownload::Result result)
{
    switch (result) {
    case FileDownload::success: return QStringLiteral("success");
    case FileDownload::cannotLoadData: return QStringLiteral("cannotLoadData");
    case FileDownload::separator: return QStringLiteral("separator");
    case FileDownload::askAgain: return QStringLiteral("askAgain");
    case FileDownload::commsError: return QStringLiteral("commsError");
    case FileDownload::couldNotConnect: return QStringLiteral("couldNotConnect");
    case FileDownload::crcError: return QStringLiteral("crcError");
    case FileDownload::minus1: return QStringLiteral("minus1");
    case FileDownload::minus6: return QStringLiteral("minus6");
    case FileDownload::minus7: return QStringLiteral("minus7");
    case FileDownload::minus9: return QStringLiteral("minus9");
    case FileDownload::connectionClosed: return QStringLiteral("connectionClosed");
    case FileDownload::undefined: return QStringLiteral("undefined");
    }
    return QString();
}

// One try on one socket: header out, reply header in, then the data.
class FileDownload::Attempt {
public:
    // Holds references into the download and the socket, so it must not be used once either is
    // gone.
    Attempt(FileDownload& download, HX::SslSocket& socket)
        : download_(download)
        , header_(*download.header_)
        , socket_(socket)
        , request_(download.request_)
        , reply_(header_)
    {
    }

    // True when the result is success.
    bool operator()();

    int state() const { return state_; }
    Result result() const { return result_; }

private:
    void analyseReply();
    void readData();
    // Moves the finished temporary file to where the request wants the data.
    bool placeData(const QString& temporary);

    FileDownload& download_;
    const DravikRequest& header_;
    HX::SslSocket& socket_;
    const FileDownloadRequest& request_;
    DravikReply reply_;
    // Set only from a reply whose result is 0; readData() relies on it.
    qint64 expected_ = 0;
    int state_ = 0; // 0 started, 1 data to read, 2 done
    Result result_ = undefined;
};

bool FileDownload::Attempt::operator()()
{
    LOG_DEBUG("Attempting file download: upstream=%1 %2", socket_.getTransportAddrString(), request_);
    const bool submitted = socket_.write(header_) != -1;
    bool replyRead = false;
    bool anyDataRead = false;
    if (submitted) {
        const int read = socket_.read(reply_);
        const int wanted = reply_.wireSize();
        replyRead = read == wanted;
        anyDataRead = read > 0;
        if (!replyRead)
            LOG_WARN("FileDownload::Attempt::readReply: read reply header failed - bytesExpected=%1 bytesRead=%2",
                     wanted, read);
    }
    if (!submitted || !replyRead) {
        LOG_TRACE("File download attempt failed: submitOK=%1 anyDataRead=%2", submitted, anyDataRead);
        // connectionClosed means the header went out and not one reply byte came back. A failed
        // write or a partial reply is commsError: 10 bytes of a 44-byte reply give commsError, 0
        // bytes give connectionClosed.
        result_ = (!submitted || anyDataRead) ? commsError : connectionClosed;
        state_ = 2;
        return false;
    }
    analyseReply();
    if (state_ == 1)
        readData();
    return result_ == success;
}

void FileDownload::Attempt::analyseReply()
{
    const quint64 number = request_.fileNumber();
    switch (reply_.result) {
    case 0: {
        // The size arrives as two 32-bit halves. The high one is widened before the shift, since
        // shifting a 32-bit value by 32 is undefined. With extra1 = 1 and contentLength = 5 the
        // result is 4294967301.
        expected_ = static_cast<qint64>((quint64(reply_.extra1) << 32) + reply_.contentLength);
        const quint32 replyCrc = reply_.extra3;
        // A request crc of 0 means there is nothing to compare, so the data is transferred even if
        // the target exists.
        if (request_.crc != 0 && request_.crc == replyCrc) {
            const QFileInfo target(request_.targetFilePath);
            // For 'R' the resource fork is measured instead of the file. A missing file counts as
            // -1, so it is not mistaken for an unchanged file of 0 bytes.
            const qint64 held = request_.extension == 'R' ? HX::ResourceFork::size(request_.targetFilePath)
                                                          : (target.exists() ? target.size() : -1);
            if (held == expected_) {
                LOG_DEBUG("file %1 not changed on the server/dravik and it's still stored in %2", number,
                          request_.targetFilePath);
                result_ = success;
            } else {
                LOG_WARN("The file %1 on the server has the same CRC but not the same size: %2", number,
                         request_.targetFilePath);
                // The try ends here without reading the data, and the file on disk is left as it
                // is.
                result_ = minus1;
            }
            state_ = 2;
            return;
        }
        state_ = 1;
        return;
    }
    // These are codes of the reply, not values of Result: -6 here becomes cannotLoadData, while
    // minus6 is what readData() sets for a broken transfer.
    case -6:
        LOG_WARN("file %1 %2 not retrieved because that server/dravik has no disk space left", number,
                 request_.extension);
        result_ = cannotLoadData;
        break;
    case -5:
        result_ = askAgain;
        break;
    case -1:
        LOG_WARN("file %1 %2 not found on dravik/server. Has this file been deleted from the Server?", number,
                 request_.extension);
        result_ = cannotLoadData;
        break;
    default:
        LOG_INFO("dravik/server failed to provide file %1 %2, giving up", number, request_.extension);
        result_ = minus9;
        break;
    }
    // Every non-zero reply code ends the try here, so readData() is not called for it.
    state_ = 2;
}

void FileDownload::Attempt::readData()
{
    // Set up front so that each early return below counts as finished; only result_ tells them
    // apart.
    state_ = 2;
    const QString& target = request_.targetFilePath;
    const QString temporary = FileDownload::temporaryPath(target);
    QFile device(temporary);
    // Made afresh with its mode, so a copy left by an earlier run cannot pass its own on.
    if (!target.isEmpty())
        QFile::remove(temporary);
    // NewOnly refuses an existing file, which is why the leftover is removed first. The empty
    // target is tested before open(), as its temporary name would be a bare ".download" in the
    // working directory.
    if (target.isEmpty() || !device.open(QIODevice::WriteOnly | QIODevice::NewOnly, kDownloadedFileMode)) {
        LOG_WARN("Could not write to file %1, error: %2", target, device.errorString());
        result_ = minus7;
        return;
    }
    LOG_DEBUG("downloading file %1 %2 to %3, expected bytes %4", request_.fileNumber(), request_.extension, target,
              expected_);
    HX::CRC32 crc;
    // The checksum is built up while the bytes are written, so the file need not be read again.
    // Any return other than 0 counts as failure.
    const int copied = socket_.readRawDataAndWriteToFile(device, expected_, &crc);
    // Buffered bytes that never reach the disk are as lost as bytes that never came.
    const bool flushed = device.flush() && ::fsync(device.handle()) == 0;
    device.close();
    // The error is looked at after close(), so a close that fails counts as a failed write too.
    const bool written = flushed && device.error() == QFileDevice::NoError;
    // Checked on disk, apart from what the socket reported: 900 bytes there with 1000 announced is
    // a failure.
    const bool complete = QFileInfo(temporary).size() == expected_;
    // The target is still untouched here. A failed write ends in minus6 just like a broken
    // connection.
    if (copied != 0 || !written || !complete) {
        if (!written)
            LOG_WARN("Could not write to file %1, error: %2", target, device.errorString());
        LOG_WARN("error receiving data in getFileFromDravik, return -6");
        QFile::remove(temporary);
        result_ = minus6;
        return;
    }
    const quint32 replyCrc = reply_.extra3;
    // A reply CRC of 0 turns the check off. On a mismatch the old target goes as well as the
    // temporary, its resource fork first, while the file that carries it still exists.
    if (replyCrc != 0 && replyCrc != crc.crc) {
        LOG_INFO("invalid crc: %1 for file: %2, delete and redownload", replyCrc, target);
        QFile::remove(temporary);
        HX::ResourceFork::removeFork(target);
        QFile::remove(target);
        result_ = crcError;
        return;
    }
    if (!placeData(temporary)) {
        QFile::remove(temporary);
        result_ = minus7;
        return;
    }
    result_ = success;
}

bool FileDownload::Attempt::placeData(const QString& temporary)
{
    const QString destination = request_.extension == 'R' ? HX::ResourceFork::resourceForkPathForFile(request_.targetFilePath)
                                                          : request_.targetFilePath;
    // For a plain file the rename replaces an existing target in one step, so a reader sees the
    // old content or the new, not a mix. It stays on one volume because temporaryPath() only
    // appends a suffix to the target's path.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(destination).constData()) != 0) {
        LOG_WARN("Could not write to file %1, error: %2", destination, qt_error_string(errno));
        return false;
    }
    return true;
}

// Keeps a pointer to the connector, which must therefore outlive this object.
FileDownload::FileDownload(FileDownloadRequest request, const RequestRouting& routing, Connector& connector)
    : request_(std::move(request))
    , connector_(&connector)
    , header_(std::make_unique<DravikRequest>())
{
    *header_ << request_;
    // Needs the filled header, so it has to follow the encoding above.
    destination_ = routing.destination(*header_);
}

// Defined here because the class header only forward-declares DravikRequest, and unique_ptr needs
// the complete type to delete it.
FileDownload::~FileDownload() = default;

QString FileDownload::temporaryPath(const QString& targetFilePath)
{
    return targetFilePath + QStringLiteral(".download");
}

FileDownload::Result FileDownload::attempt()
{
    if (qaMode_) {
        for (FileDownloadMock* mock : qaMocks_) {
            if (mock->matches(request_))
                return mock->download(request_.targetFilePath);
        }
        // Without a match the request fails and is counted; it does not fall through to the
        // network.
        ++qaUnknownMocks_;
        qWarning() << "File download (fileID:" << request_.fileNumber() << "version:" << request_.version
                   << "extension:" << request_.extension << "targetFilePath:" << request_.targetFilePath
                   << ") was attempted, but no mocks matched it. You might want to create the corresponding "
                      "FileDownloadMock. Tip: add a breakpoint in FileDownload, line"
                   << 309;
        return cannotLoadData;
    }
    HX::SslSocketHandle socket = connector_->socket(destination_, true);
    if (!socket)
        return couldNotConnect;
    Attempt attempt(*this, *socket);
    attempt();
    Result result = attempt.state() == 2 ? attempt.result() : minus1;
    // A relay that stopped answering, crawled or ended the connection before its reply was
    // whole is left; the transfer it broke off is then tried again on the next upstream rather
    // than given up.
    const bool cut = result == commsError || result == connectionClosed || result == minus6;
    // leaveIfCut() is asked only when leaveIfFailed() declined and the transfer was cut. A
    // crcError is not a cut, so it gets only the first question.
    const bool left = result != success
        && (connector_->leaveIfFailed(socket.get()) || (cut && connector_->leaveIfCut(socket.get())));
    // Without a change of upstream, minus6 is returned unchanged.
    if (left && result == minus6)
        result = commsError;
    // Released only now because both leave calls above need the socket.
    socket.reset();
    return result;
}

void FileDownload::addQAMock(FileDownloadMock* mock)
{
    if (!qaMode_) {
        qDebug() << "**** QA MODE ENABLED IN FileDownload ****";
        qaMode_ = true;
    }
    qaMocks_.insert(mock);
}

// QA mode stays on after the last mock is gone, so later downloads count as unknown and fail.
void FileDownload::removeQAMock(FileDownloadMock* mock)
{
    qaMocks_.erase(mock);
}

// Mocks still alive are forgotten, not deleted; their later removal from the set does nothing.
void FileDownload::resetForTests()
{
    qaMode_ = false;
    qaMocks_.clear();
    qaUnknownMocks_ = 0;
}

} // namespace HX::client
