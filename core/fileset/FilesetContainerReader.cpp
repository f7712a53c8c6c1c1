#include "core/fileset/FilesetContainerReader.h"

#include "core/foundation/qstr.h"

#include <cstring>
#include <stdexcept>

FilesetContainerReader::FilesetContainerReader(quint32 revisionId, const QString& path)
    : m_revisionId(revisionId), m_path(path)
{
}

std::unique_ptr<QFile> FilesetContainerReader::openFilesetContainerAndReadHeader()
{
    auto file = std::make_unique<QFile>(m_path);
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error(
            qstr("Cannot open fileset container for reading: %1  (%2)", file->errorString(), m_path).toStdString());
    char raw[HXFilesetContainerHeader::kSize];
    const qint64 read = file->read(raw, sizeof raw);
    if (read != qint64(sizeof raw))
        throw std::runtime_error(qstr("Wrong Fileset Container, %1, header size read!\nexpected: %1 read: %2",
                                      int(HXFilesetContainerHeader::kSize), qMax<qint64>(read, 0))
                                     .toStdString());
    HXFilesetContainerHeader header;
    std::memcpy(&header, raw, sizeof raw);
    ntoh_HXFilesetContainerHeader(header);
    if (header.revisionId != m_revisionId)
        throw std::runtime_error(qstr("Wrong Fileset Container RevisionID downloaded!\nexpected: %1 downloaded: %2",
                                      m_revisionId, header.revisionId)
                                     .toStdString());
    m_header = header;
    return file;
}

QByteArray FilesetContainerReader::extractProperties()
{
    std::unique_ptr<QFile> file = openFilesetContainerAndReadHeader();
    if (m_header.propertiesLength == 0)
        return QByteArray();
    // A length beyond the file's end gives what is there; the list's parser judges it.
    return file->read(qMin<qint64>(m_header.propertiesLength, file->size()));
}
