#include "core/fileset/FilesetContainerReader.h"

#include "core/foundation/DataFilePaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ServingSettings.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/qstr.h"
#include "core/foundation/records/HXFilesetContainerFileRecord.h"

#include <QRegularExpression>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

const QString kPlaceholderName = QStringLiteral(".hxplaceholder");

// At most `length` bytes from the file's position; never more than the file still holds.
QByteArray readCapped(QFile& file, quint64 length)
{
    const qint64 left = qMax<qint64>(file.size() - file.pos(), 0);
    return file.read(qint64(qMin<quint64>(length, quint64(left))));
}

} // namespace

QString removeIllegalCharsFromName(QString name)
{
    return name.replace(QLatin1Char('/'), QLatin1Char(':'));
}

HXFilesetContainerHeader createDefaultHeader()
{
    // The struct's defaults are exactly that header.
    return HXFilesetContainerHeader();
}

FilesetContainerReader::FilesetContainerReader(quint32 revisionId, const QString& path)
    : m_revisionId(revisionId), m_path(path), m_header(createDefaultHeader())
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
    std::memcpy(static_cast<void*>(&header), raw, sizeof raw);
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
    return readCapped(*file, m_header.propertiesLength);
}

FilesetContainerReader::Contents FilesetContainerReader::processFilesetContainer()
{
    std::unique_ptr<QFile> file = openFilesetContainerAndReadHeader();
    LOG_INFO("Fileset Container ID %1, revision ID %2 has version %3. It contains %4 files and %5 folders",
             m_header.filesetId, m_header.revisionId, m_header.revisionVersion, m_header.fileCount,
             m_header.folderCount);
    // QFile::seek accepts a position past the end; only the record reads below notice that.
    if (!file->seek(m_header.firstFileRecordOffset))
        throw std::runtime_error(qstr("Error seeking in fileset ID %1, revision ID %2 - %3 (%4)", m_header.filesetId,
                                      m_header.revisionId, file->errorString(), m_path)
                                     .toStdString());
    Contents contents;
    contents.files = processAllFiles(*file);
    LOG_INFO("Total number of files read: %1", contents.files.size());
    contents.revisionId = m_revisionId;
    contents.version = m_header.revisionVersion;
    contents.path = m_path;
    return contents;
}

QList<FilesetContainerReader::FileRecord> FilesetContainerReader::processAllFiles(QFile& file)
{
    QList<FileRecord> files;
    for (quint32 i = 0; i < m_header.fileCount; ++i) {
        char raw[HXFilesetContainerFileRecord::kFixedSize];
        const qint64 read = file.read(raw, sizeof raw);
        if (read != qint64(sizeof raw) || std::memcmp(raw, "HXfs", 4) != 0)
            throw std::runtime_error(qstr("(Step 1) Damaged Fileset Container! The container will be deleted. "
                                          "(Fileset ID: %1, path: %2)",
                                          m_revisionId, m_path)
                                         .toStdString());
        HXFilesetContainerFileRecord record;
        std::memcpy(static_cast<void*>(&record), raw, sizeof raw);
        ntoh_HXFilesetContainerFileRecord(record);
        const QByteArray nameBytes = readCapped(file, record.nameLength);
        QByteArray units = nameBytes.left(nameBytes.size() & ~qsizetype(1));
        const QString name = removeIllegalCharsFromName(
            fromUTF16BE(reinterpret_cast<const char16_t*>(units.constData()), int(units.size() / 2)));
        // Past the end is fine for the seek; the next record read then fails.
        file.seek(file.pos() + qint64(record.securityDescriptorLength));
        if (name != kPlaceholderName)
            files.append({record.fileId, record.dataForkSize, record.resourceForkSize});
    }
    return files;
}

QHash<quint32, QByteArray> getAllFilesetContainers()
{
    namespace fs = std::filesystem;
    QHash<quint32, QByteArray> containers;
    static const QRegularExpression pattern(QStringLiteral("^HX(\\d+)F$"));
    const fs::path folder(QFile::encodeName(getServerDataPathForFilesets(gDataFolderPath)).toStdString());
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().string()));
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const quint32 id = match.captured(1).toUInt(&ok);
        if (ok)
            containers.insert(id, QByteArray::fromStdString(it->path().string()));
    }
    if (error)
        LOG_FATAL("Error during the read of Data Folder/FILESETS: %1", QString::fromStdString(error.message()));
    return containers;
}

QString getPathForFilesetContainer(quint32 filesetId)
{
    return getServerDataPathFor(gDataFolderPath, filesetId, 'F', false);
}
