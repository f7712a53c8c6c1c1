#pragma once
// Reads what a fileset container file holds without building a revision from it: checks the
// header against the expected revision ID, hands out the properties list stored after it and
// lists the file records. Failures throw std::runtime_error with the reason; the file is never
// changed. Declared lengths are capped by what the file holds, so a lying length costs no more
// memory than the file's size. One reader belongs to one thread.
//
// Also the server side's view of its data folder's "FILESETS": the container files there and
// the name of one.

#include "core/foundation/records/HXFilesetContainerHeader.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class FilesetContainerReader {
public:
    struct FileRecord {
        quint32 fileId = 0;
        quint64 dataForkSize = 0;
        quint64 resourceForkSize = 0;
        bool operator==(const FileRecord&) const = default;
    };
    struct Contents {
        quint32 revisionId = 0;
        quint32 version = 0;
        QList<FileRecord> files;
        QString path;
    };

    FilesetContainerReader(quint32 revisionId, const QString& path);

    // The properties list as stored (empty when its length is 0).
    QByteArray extractProperties();
    // Opened for reading and positioned after the header, which is filled in; owned by the
    // caller. Only the revision ID is checked, not the version.
    std::unique_ptr<QFile> openFilesetContainerAndReadHeader();
    // The header's revision and version and every file record but placeholders.
    Contents processFilesetContainer();
    // Reads the header's number of file records back to back from the file's position: each
    // record, its name and its security descriptor, with no gaps.
    QList<FileRecord> processAllFiles(QFile& file);

    const HXFilesetContainerHeader& header() const { return m_header; }

private:
    quint32 m_revisionId;
    QString m_path;
    HXFilesetContainerHeader m_header;
};

// The name of a fileset item with every "/" replaced by ":", as the Finder shows it.
QString removeIllegalCharsFromName(QString name);

// Every word 0 but the revision ID, version and fileset ID, which are 0xFFFFFFFF.
HXFilesetContainerHeader createDefaultHeader();

// The container files of the serving side's data folder (gDataFolderPath) "FILESETS", by
// fileset ID: regular files named "HX<digits>F". Two names of one number: the later listed wins.
QHash<quint32, QByteArray> getAllFilesetContainers();
// The container file of one fileset in the serving side's data folder.
QString getPathForFilesetContainer(quint32 filesetId);
