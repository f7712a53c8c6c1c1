#pragma once
// Reads what a fileset container file holds without building a revision from it: checks the
// header against the expected revision ID and hands out the properties list stored after it.
// Failures throw std::runtime_error with the reason; the file is never changed.

#include "core/foundation/records/HXFilesetContainerHeader.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class FilesetContainerReader {
public:
    FilesetContainerReader(quint32 revisionId, const QString& path);

    // The properties list as stored (empty when its length is 0).
    QByteArray extractProperties();
    // Opened for reading and positioned after the header, which is filled in; owned by the
    // caller.
    std::unique_ptr<QFile> openFilesetContainerAndReadHeader();

    const HXFilesetContainerHeader& header() const { return m_header; }

private:
    quint32 m_revisionId;
    QString m_path;
    HXFilesetContainerHeader m_header;
};
