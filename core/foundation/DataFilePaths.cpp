/*
 * Builds paths by joining text only: nothing here touches the disk, creates folders or checks that
 * a file exists. The names are the storage format, so a changed letter or suffix makes existing
 * files unreachable. File forks go into numbered bucket folders, and fileset containers go into
 * one flat folder. getServerDataPathFor() picks among the other functions by fork code.
 */
#include "core/foundation/DataFilePaths.h"

namespace HX {
namespace {

bool isFork(char fork)
{
    return fork == 'D' || fork == 'R';
}

QString bucketFolder(quint32 fileId, const QString& root)
{
    // Integer division rounds down to the hundred: file 12345 gives 12345 / 100 * 100 = 12300, so
    // "<root>/12300.HXD". Ids 0 to 99 share "0.HXD".
    return root + QLatin1Char('/') + QString::number(fileId / 100 * 100) + QStringLiteral(".HXD");
}

} // namespace

QString getDataFilePath(quint32 fileId, char fork, const QString& root)
{
    if (!isFork(fork))
        return QString();
    return bucketFolder(fileId, root) + QStringLiteral("/HX") + QString::number(fileId) + QLatin1Char(fork);
}

QString getDataFilePathTemp(quint32 fileId, char fork, const QString& root)
{
    return getDataFilePath(fileId, fork, root) + QStringLiteral(".tmp");
}

QString getCRCFilePath(quint32 fileId, char fork, const QString& root)
{
    switch (fork) {
    case 'D':
    case 'R':
        // The side file of "HX12345D" is "HX12345C-D" in the same bucket, so the two forks of a
        // file keep separate checksums.
        return bucketFolder(fileId, root) + QStringLiteral("/HX") + QString::number(fileId) + QStringLiteral("C-")
            + QLatin1Char(fork);
    case 'F':
        // Fileset 77 has its container in "HX77F" and the checksum in "HX77C"; case 'X' pairs
        // "temp-HX77F" with "temp-HX77C" in the same way.
        return root + QStringLiteral("/FILESETS/HX") + QString::number(fileId) + QLatin1Char('C');
    case 'X':
        return root + QStringLiteral("/FILESETS/temp-HX") + QString::number(fileId) + QLatin1Char('C');
    default:
        return QString();
    }
}

QString getAdminWorkFolderFilePath(const QString& root)
{
    return root + QStringLiteral("/ADMINWORK");
}

QString getAdminWorkFilePath(quint32 fileId, char fork, const QString& root)
{
    if (!isFork(fork))
        return QString();
    // Flat, without bucket folders, unlike getDataFilePath().
    return getAdminWorkFolderFilePath(root) + QStringLiteral("/HX") + QString::number(fileId) + QLatin1Char(fork);
}

QString getFilesetRevisionContainerFilePath(quint32 filesetId, const QString& root)
{
    return root + QStringLiteral("/FILESETS/HX") + QString::number(filesetId) + QLatin1Char('F');
}

QString getFilesetRevisionContainerDravikFilePath(quint32 filesetId, quint32 revisionId, const QString& root)
{
    // The 'v' keeps the two numbers apart: without it fileset 7 revision 73 and fileset 77
    // revision 3 would both be "HX773F".
    return root + QStringLiteral("/FILESETS/HX") + QString::number(filesetId) + QLatin1Char('v')
        + QString::number(revisionId) + QLatin1Char('F');
}

QString getTempFilesetRevisionContainerDravikFilePath(quint32 filesetId, quint32 revisionId, const QString& root)
{
    return getFilesetRevisionContainerDravikFilePath(filesetId, revisionId, root) + QStringLiteral(".tmp");
}

QString getTempFilesetRevisionContainerFilePath(quint32 filesetId, const QString& root)
{
    return root + QStringLiteral("/FILESETS/temp-HX") + QString::number(filesetId) + QLatin1Char('F');
}

QString getFilesetRevisionContainerTempLocationFilePath(quint32 filesetId, const QString& root)
{
    // Lies directly below the root, not in "FILESETS".
    return root + QLatin1Char('/') + QString::number(filesetId) + QStringLiteral(".fileset");
}

QString getFilesetRevisionContainerFolderFilePath(const QString& root)
{
    return root + QStringLiteral("/FILESETS");
}

QString getReinstallXMLFilePath(ucgid_t id, const QString& root)
{
    return root + QStringLiteral("/REINSTALL/HX") + QString::number(id.id) + QStringLiteral("FR");
}

} // namespace HX

QString getServerDataPathForFilesets(const QString& root)
{
    return root + QStringLiteral("/FILESETS");
}

std::filesystem::path getServerDataPathForFilesetIndexes(const std::filesystem::path& root)
{
    // The path operator adds a separator only where one is needed, so a root ending in "/" gives
    // no doubled one here.
    return root / "FILESETS_INDEX";
}

QString getServerDataPathFor(const QString& root, quint32 id, int fork, bool adminWork)
{
    // Compares the whole int before the casts to char, so 324 (256 + 'D') gives an empty path
    // instead of passing as 'D'. For 'F' adminWork has no effect.
    switch (fork) {
    case 'D':
    case 'R':
        return adminWork ? HX::getAdminWorkFilePath(id, char(fork), root) : HX::getDataFilePath(id, char(fork), root);
    case 'F':
        return HX::getFilesetRevisionContainerFilePath(id, root);
    default:
        return QString();
    }
}
