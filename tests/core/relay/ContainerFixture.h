#pragma once
// Builds a data folder for the serving side: forks with CRC side files and fileset containers,
// written byte by byte at the offsets the container format gives (big-endian), independent of
// the product's record structs.

#include "core/foundation/CRC32.h"
#include "core/foundation/DataFilePaths.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtEndian>

#include <functional>
#include <vector>

namespace relaytest {

// Runs this thread's events until done holds, at most ms; the caller asserts the result
// (Qt's QTRY macros only return from the test body when they fail, which gtest never sees).
inline bool processUntil(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct ContainerFile {
    quint32 fileId;
    quint64 dataSize;
    quint64 resourceSize = 0;
    quint32 dataCrc = 0;
    quint32 resourceCrc = 0;
    QByteArray magic = "HXfs";
};

inline void putWord(QByteArray& bytes, int offset, quint32 value)
{
    qToBigEndian(value, bytes.data() + offset);
}

inline void put64(QByteArray& bytes, int offset, quint64 value)
{
    qToBigEndian(value, bytes.data() + offset);
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// header: magic at 0 and 56, fileset id at 12, version at 16, record count at 24, first record
// at 32, properties length at 44 (the properties follow the header); records of 116 bytes plus
// `padding` bytes each.
inline QByteArray container(quint32 filesetId, quint32 version, const std::vector<ContainerFile>& files,
                            const QByteArray& properties = QByteArray(), int padding = 12,
                            const QByteArray& headerMagic = "HXum")
{
    QByteArray header(60, '\0');
    header.replace(0, 4, headerMagic);
    header.replace(56, 4, headerMagic);
    putWord(header, 12, filesetId);
    putWord(header, 16, version);
    putWord(header, 24, static_cast<quint32>(files.size()));
    putWord(header, 32, static_cast<quint32>(60 + properties.size()));
    putWord(header, 44, static_cast<quint32>(properties.size()));
    QByteArray out = header + properties;
    for (const ContainerFile& f : files) {
        QByteArray record(116 + padding, '\0');
        record.replace(0, 4, f.magic);
        putWord(record, 4, static_cast<quint32>(record.size()));
        putWord(record, 8, f.fileId);
        put64(record, 24, f.dataSize);
        put64(record, 32, f.resourceSize);
        putWord(record, 48, f.dataCrc);
        putWord(record, 52, f.resourceCrc);
        out += record;
    }
    return out;
}

inline QByteArray content(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 17 + i / 997) & 0xFF);
    return bytes;
}

// A data fork with its CRC side file (4 bytes, big-endian).
inline quint32 writeFork(const QString& folder, quint32 fileId, char fork, const QByteArray& bytes, bool withCrc = true)
{
    writeFile(HX::getDataFilePath(fileId, fork, folder), bytes);
    HX::CRC32 crc;
    const quint32 value = crc.accumulateDataToCRC32(bytes);
    if (withCrc) {
        QByteArray side(4, '\0');
        qToBigEndian(value, side.data());
        writeFile(HX::getCRCFilePath(fileId, fork, folder), side);
    }
    return value;
}

} // namespace relaytest
