#pragma once
// A QA stand-in for one single-file download: registered with FileDownload while it lives, it
// answers the downloads whose file number, version and extension equal its request, with a
// result or by copying its content into the target.

#include "QtClient/server/FileDownload.h"
#include "QtClient/server/FileDownloadRequest.h"

#include "core/transport/SocketMan.h"

#include <QIODevice>
#include <QString>

#include <memory>

namespace HX::client {

class FileDownloadMock {
public:
    using Content = std::unique_ptr<QIODevice, HX::qt_close_and_delete_later>;

    FileDownloadMock(FileDownloadRequest request, FileDownload::Result result);
    FileDownloadMock(FileDownloadRequest request, Content content);
    FileDownloadMock(FileDownloadRequest request, const QString& contentFilePath);
    FileDownloadMock(quint64 fileNumber, quint32 version, FileDownload::Result result);
    FileDownloadMock(quint64 fileNumber, quint32 version, const QString& contentFilePath);
    FileDownloadMock(quint64 fileNumber, quint32 version, char extension, FileDownload::Result result);
    FileDownloadMock(quint64 fileNumber, quint32 version, char extension, const QString& contentFilePath);
    virtual ~FileDownloadMock();
    FileDownloadMock(const FileDownloadMock&) = delete;
    FileDownloadMock& operator=(const FileDownloadMock&) = delete;

    // File number (all 64 bits), version and extension; crc, path and parameter are ignored.
    virtual bool matches(const FileDownloadRequest& request) const;
    virtual FileDownload::Result download(const QString& targetFilePath);

    quint32 useCount() const { return useCount_; }

private:
    FileDownloadRequest request_;
    Content content_;
    FileDownload::Result result_ = FileDownload::success;
    quint32 useCount_ = 0;
};

} // namespace HX::client
