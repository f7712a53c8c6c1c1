#pragma once
// Where fileset data lives below a data root, identically on every side that stores it:
// data and resource forks in bucket folders of one hundred file ids, checksum side files next
// to them, revision containers in "FILESETS". "/" always separates, so a root ending in "/"
// gives a doubled one. An unsupported fork letter gives an empty path (no file).

#include "core/foundation/ucgid_t.h"

#include <QString>

#include <filesystem>

namespace HX {

// Fork letters: 'D' data fork, 'R' resource fork, 'F' fileset revision container,
// 'X' temporary container (checksum side files only).
QString getDataFilePath(quint32 fileId, char fork, const QString& root);
QString getDataFilePathTemp(quint32 fileId, char fork, const QString& root);
QString getCRCFilePath(quint32 fileId, char fork, const QString& root);
QString getAdminWorkFolderFilePath(const QString& root);
QString getAdminWorkFilePath(quint32 fileId, char fork, const QString& root);
QString getFilesetRevisionContainerFilePath(quint32 filesetId, const QString& root);
// The relay keeps one container per revision.
QString getFilesetRevisionContainerDravikFilePath(quint32 filesetId, quint32 revisionId, const QString& root);
QString getTempFilesetRevisionContainerDravikFilePath(quint32 filesetId, quint32 revisionId, const QString& root);
QString getTempFilesetRevisionContainerFilePath(quint32 filesetId, const QString& root);
QString getFilesetRevisionContainerTempLocationFilePath(quint32 filesetId, const QString& root);
QString getFilesetRevisionContainerFolderFilePath(const QString& root);
QString getReinstallXMLFilePath(ucgid_t id, const QString& root);

} // namespace HX

QString getServerDataPathForFilesets(const QString& root);
std::filesystem::path getServerDataPathForFilesetIndexes(const std::filesystem::path& root);
// fork is a character code: 'D' or 'R' (below "ADMINWORK" with adminWork), or 'F'.
QString getServerDataPathFor(const QString& root, quint32 id, int fork, bool adminWork);
