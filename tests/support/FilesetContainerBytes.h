#pragma once
// Fileset container files for tests, written field by field at the documented offsets with
// QDataStream (never through the product's record structs), so a reader is checked against an
// independent writer. Records follow each other by their length; a test may change any length
// or byte afterwards to show a fault.

#include <QByteArray>
#include <QList>
#include <QString>

namespace hxtest {

struct ContainerFile {
    quint32 fileId = 0;
    quint32 folderId = 99;
    QString name;
    quint64 dataSize = 0;
    quint64 resourceSize = 0;
    quint32 typeCode = 0, creatorCode = 0;
    quint32 creationDate = 0, modificationDate = 0;
    quint32 dataCrc = 0, resourceCrc = 0;
    quint32 uid = 0, gid = 0, mode = 0100644, accessFourth = 0;
    quint32 osFlags = 0, itemFlags = 0;
    QByteArray securityDescriptor;
    int extraBytes = 0; // padding counted in the record length
};

struct ContainerFolder {
    quint32 folderId = 0;
    quint32 parentId = 99;
    QString name;
    quint32 creationDate = 0, modificationDate = 0;
    quint32 uid = 0, gid = 0, mode = 040755, accessFourth = 0;
    quint32 osFlags = 0, itemFlags = 0;
    QByteArray securityDescriptor;
    int extraBytes = 0;
};

struct ContainerBytes {
    quint32 revisionId = 0;
    quint32 version = 0;
    quint32 filesetId = 0;
    QByteArray properties;
    QList<ContainerFile> files;
    QList<ContainerFolder> folders;
    int gapBeforeRecords = 0; // bytes between the properties and the first record

    QByteArray bytes() const;
    static QByteArray fileRecord(const ContainerFile& file);
    static QByteArray folderRecord(const ContainerFolder& folder);
};

// A minimal XML property list with the given dict entries.
QByteArray plistWithEntries(const QByteArray& entries);

} // namespace hxtest
