#pragma once
// What one single-file download ("dlFI") asks for: a file (or one fork of it) by number,
// version and kind letter, the CRC-32 of the copy already held, and where it goes. A value.

#include <QString>
#include <QtGlobal>

class DravikRequest;

namespace HX::client {

class FileDownloadRequest {
public:
    FileDownloadRequest(quint64 fileNumber, quint32 version, char extension);

    quint64 fileNumber() const { return (quint64(fileNumberHigh) << 32) | fileNumberLow; }

    quint32 fileNumberLow;
    quint32 fileNumberHigh;
    quint32 version;
    // 'D' data fork, 'R' resource fork, 'F' a revision's container, 'M', 'S', 'I' manifests.
    char extension;
    quint32 crc = 0; // of the copy the caller holds; 0 when none
    QString targetFilePath;
    quint32 parameter = 0; // passed through in the header's third parameter
};

QString toArg(const FileDownloadRequest& request);

// Fills a "dlFI" header: the extension as sub-type, the file number's halves in the first and
// fourth parameters, the version ('F') or the crc in the second, the parameter in the third.
DravikRequest& operator<<(DravikRequest& header, const FileDownloadRequest& request);

} // namespace HX::client
