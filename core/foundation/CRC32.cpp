/*
 * Computes CRC-32 values with zlib and keeps them in 4-byte side files. The readers for paths and
 * devices feed blocks into an HX::CRC32, whose public running value carries the state from block
 * to block. The side file functions get their path from getCRCFilePath() and store the value in a
 * fixed byte order, so writer and reader must change together.
 */
#include "core/foundation/CRC32.h"

#include "core/foundation/DataFilePaths.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

#include <limits>
#include <vector>

namespace HX {

void CRC32::accumulateDataToCRC32(const unsigned char* data, long long length)
{
    // Null or empty input leaves the running value as it was; it does not reset it.
    if (!data || length <= 0)
        return;
    // crc32_z takes a size_t length, so a block of 4 GiB or more is not cut to 32 bits.
    crc = quint32(crc32_z(crc, data, size_t(length)));
}

quint32 CRC32::accumulateDataToCRC32(const QByteArray& data)
{
    accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    return crc;
}

} // namespace HX

namespace {
constexpr qint64 kBufferSize = 51200;
} // namespace

void getCRCFromDevice(QIODevice* device, HX::CRC32& crc, long long maxBytes)
{
    if (!device)
        return;
    std::vector<char> buffer(kBufferSize);
    long long remaining = maxBytes;
    while (!device->atEnd() && remaining > 0) {
        // The last read is cut to what is left: with maxBytes 60000 the reads ask for 51200 and
        // then at most 8800 bytes.
        const qint64 n = device->read(buffer.data(), qMin<long long>(kBufferSize, remaining));
        if (n <= 0) {
            // Drops what earlier blocks added too, so a partial CRC is not taken for the whole.
            crc.crc = 0;
            return;
        }
        crc.accumulateDataToCRC32(reinterpret_cast<const unsigned char*>(buffer.data()), n);
        remaining -= n;
        if (device->atEnd())
            return;
    }
}

quint32 getCRCFromDevice(QIODevice* device)
{
    HX::CRC32 crc;
    getCRCFromDevice(device, crc, std::numeric_limits<long long>::max());
    return crc.crc;
}

quint32 getCRC32FromFileAtPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return getCRCFromDevice(&file);
}

int addCRCFileForFileID(unsigned fileID, unsigned crc, char fork, const QString& basePath)
{
    const QString path = HX::getCRCFilePath(fileID, fork, basePath);
    if (path.isEmpty()) {
        LOG_FATAL("addCRCFileForFileID(): Error opening CRC file to write value");
        return -1;
    }
    uchar bytes[4];
    // 0xCBF43926 is stored as CB F4 39 26 on any host.
    qToBigEndian<quint32>(crc, bytes);
    QString error;
    // Crash-safe, with its mode from the start.
    if (!HX::SafeFile::write(path, QByteArray(reinterpret_cast<const char*>(bytes), 4), 0660, &error)) {
        LOG_FATAL("addCRCFileForFileID(): Error writing CRC file %1: %2", path, error);
        return -1;
    }
    const int written = 4;
    HX::FileSystem::setApacheOwnershipAndMode(path, 0660);
    return int(written);
}

quint32 getCRCFromCRCFileForFileID(unsigned fileID, char fork, const QString& basePath)
{
    const QString path = HX::getCRCFilePath(fileID, fork, basePath);
    QFile file(path);
    // The path is empty for a fork letter that getCRCFilePath() does not know.
    if (path.isEmpty() || !file.exists()) {
        LOG_DEBUG("getCRCFromCRCFileForFileID(): no crc file found: %1", path);
        return 0;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        LOG_FATAL("getCRCFromCRCFileForFileID(): Error opening CRC file to read value");
        return 0;
    }
    uchar bytes[4] = {0, 0, 0, 0};
    file.read(reinterpret_cast<char*>(bytes), 4);
    file.close();
    return qFromBigEndian<quint32>(bytes);
}
