/*
 * Builds a big-endian container in memory: a header of 60 bytes, the properties, an optional gap,
 * then the file records followed by the folder records. bytes() assembles it from the struct's
 * fields and calls the two static record writers, which tests can also call alone. The fixed sizes
 * in the lengths and offsets are written as numbers, so a field added to a stream must be added to
 * its number too.
 */
#include "support/FilesetContainerBytes.h"

#include <QDataStream>
#include <QIODevice>

namespace hxtest {
namespace {

QByteArray utf16be(const QString& text)
{
    // Two bytes per UTF-16 unit, high byte first: "A" becomes 00 41. A character beyond the basic
    // plane takes four.
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

} // namespace

QByteArray ContainerBytes::fileRecord(const ContainerFile& f)
{
    const QByteArray name = utf16be(f.name);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData("HXfs", 4);
    // The length covers the whole record from its first byte: 116 fixed bytes plus the variable
    // parts. The name "ab" alone gives 116 + 4 = 120.
    out << quint32(116 + name.size() + f.securityDescriptor.size() + f.extraBytes) << f.fileId << f.folderId
        << f.creationDate << f.modificationDate << f.dataSize << f.resourceSize << f.typeCode << f.creatorCode
        << f.dataCrc << f.resourceCrc << f.uid << f.gid << f.mode << f.accessFourth << f.osFlags << f.itemFlags
        << quint32(0) << quint32(f.securityDescriptor.size());
    for (int i = 0; i < 6; ++i)
        out << quint32(0xEEEEEEEE); // unused words, never read
    out << quint32(name.size());
    // Appended to the array directly, which does not move the stream's position. Everything
    // written through out must come before this, or it would overwrite the name.
    bytes += name + f.securityDescriptor + QByteArray(f.extraBytes, '\x77');
    return bytes;
}

QByteArray ContainerBytes::folderRecord(const ContainerFolder& f)
{
    const QByteArray name = utf16be(f.name);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out.writeRawData("HXfs", 4);
    out << quint32(84 + name.size() + f.securityDescriptor.size() + f.extraBytes) << f.folderId << f.parentId
        << f.creationDate << f.modificationDate << f.uid << f.gid << f.mode << f.accessFourth << f.osFlags
        << f.itemFlags << quint32(0) << quint32(f.securityDescriptor.size());
    for (int i = 0; i < 6; ++i)
        out << quint32(0xEEEEEEEE);
    out << quint32(name.size());
    bytes += name + f.securityDescriptor + QByteArray(f.extraBytes, '\x77');
    return bytes;
}

QByteArray ContainerBytes::bytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(1) << quint32(2) << quint32(3) << revisionId << version << quint32(0)
        << quint32(files.size()) << quint32(folders.size())
        << quint32(60 + properties.size() + gapBeforeRecords) << quint32(0);
    out.writeRawData("HXfc", 4);
    out << quint32(properties.size()) << filesetId << quint32(1) << quint32(0);
    bytes += properties + QByteArray(gapBeforeRecords, '\0');
    for (const ContainerFile& f : files)
        bytes += fileRecord(f);
    for (const ContainerFolder& f : folders)
        bytes += folderRecord(f);
    return bytes;
}

QByteArray plistWithEntries(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>"
        + entries + "</dict></plist>\n";
}

} // namespace hxtest
