/*
 * Answers matching downloads in QA mode with a fixed result or with bytes from a device it owns.
 * The convenience constructors delegate to the two that register the object with FileDownload, and
 * the destructor takes it out again. In between, FileDownload::attempt() calls matches() and, when
 * that is true, download().
 */
#include "QtClient/server/FileDownloadMock.h"

#include <QFile>

namespace HX::client {

FileDownloadMock::FileDownloadMock(FileDownloadRequest request, FileDownload::Result result)
    : request_(std::move(request))
    , result_(result)
{
    FileDownload::addQAMock(this);
}

FileDownloadMock::FileDownloadMock(FileDownloadRequest request, Content content)
    : request_(std::move(request))
    , content_(std::move(content))
{
    FileDownload::addQAMock(this);
}

// The file is not opened until the first download, so a missing one shows up there as
// cannotLoadData.
FileDownloadMock::FileDownloadMock(FileDownloadRequest request, const QString& contentFilePath)
    : FileDownloadMock(std::move(request), Content(new QFile(contentFilePath)))
{
}

// Without an extension the mock answers 'F' requests only.
FileDownloadMock::FileDownloadMock(quint64 fileNumber, quint32 version, FileDownload::Result result)
    : FileDownloadMock(FileDownloadRequest(fileNumber, version, 'F'), result)
{
}

FileDownloadMock::FileDownloadMock(quint64 fileNumber, quint32 version, const QString& contentFilePath)
    : FileDownloadMock(FileDownloadRequest(fileNumber, version, 'F'), contentFilePath)
{
}

FileDownloadMock::FileDownloadMock(quint64 fileNumber, quint32 version, char extension, FileDownload::Result result)
    : FileDownloadMock(FileDownloadRequest(fileNumber, version, extension), result)
{
}

FileDownloadMock::FileDownloadMock(quint64 fileNumber, quint32 version, char extension,
                                   const QString& contentFilePath)
    : FileDownloadMock(FileDownloadRequest(fileNumber, version, extension), contentFilePath)
{
}

FileDownloadMock::~FileDownloadMock()
{
    FileDownload::removeQAMock(this);
}

bool FileDownloadMock::matches(const FileDownloadRequest& request) const
{
    return request.fileNumber() == request_.fileNumber() && request.version == request_.version
        && request.extension == request_.extension;
}

FileDownload::Result FileDownloadMock::download(const QString& targetFilePath)
{
    // Counts failed answers too.
    ++useCount_;
    if (result_ != FileDownload::success)
        return result_;
    // Reached when the mock was built with the result success but no content.
    if (!content_)
        return FileDownload::cannotLoadData;
    if (!content_->isOpen() && !content_->open(QIODevice::ReadOnly))
        return FileDownload::cannotLoadData;
    // A device handed over already open may stand anywhere; rewinding delivers the whole content.
    content_->seek(0);
    QFile target(targetFilePath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        content_->close();
        return FileDownload::minus7;
    }
    const QByteArray bytes = content_->readAll();
    const bool written = target.write(bytes) == bytes.size() && target.flush();
    // Closed after each use, so the next download opens it again.
    content_->close();
    return written ? FileDownload::success : FileDownload::minus7;
}

} // namespace HX::client
