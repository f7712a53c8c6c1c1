#pragma once
// CRC-32 (the one of zlib, gzip and PNG) of data, devices and files, and the 4-byte CRC side
// files stored next to the files of the server or relay store. Failures give the value 0,
// which is also the CRC of no data. No shared state: use from any thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace HX {

// A running CRC, continued across calls; a new one starts at 0.
class CRC32 {
public:
    void accumulateDataToCRC32(const unsigned char* data, long long length);
    quint32 accumulateDataToCRC32(const QByteArray& data);

    quint32 crc = 0; // the running value, read directly by the owner
};

} // namespace HX

// The CRC of the whole file; 0 when it is missing or cannot be opened for reading.
quint32 getCRC32FromFileAtPath(const QString& path);
// The CRC of everything readable from the device's position to its end.
quint32 getCRCFromDevice(QIODevice* device);
// Continues `crc` over at most maxBytes of the device, read in one streaming pass; a failed
// read sets the running value to 0.
void getCRCFromDevice(QIODevice* device, HX::CRC32& crc, long long maxBytes);

// Writes the side file of a file of the store: exactly 4 bytes, the CRC big-endian, mode 0660,
// handed to the web server's account. The bytes written (4), or -1.
int addCRCFileForFileID(unsigned fileID, unsigned crc, char fork, const QString& basePath);
// The CRC kept in a side file (a shorter file leaves the low-order bytes 0); 0 when there is
// none or it cannot be read.
quint32 getCRCFromCRCFileForFileID(unsigned fileID, char fork, const QString& basePath);
