/*
 * Compares the paths built for data, CRC, admin work and fileset container files with literal
 * text. The builder calls run while the table is being filled, so the loop afterwards only
 * compares stored results. The test itself creates nothing on disk, and the root "/srv" need not
 * exist.
 */
#include "core/foundation/DataFilePaths.h"

#include <gtest/gtest.h>

namespace {

// A data file's folder is its id rounded down to a multiple of 100: 1234 goes to 1200.HXD, 99 to
// 0.HXD and 100 to 100.HXD. A letter that a builder does not know gives an empty path, and case
// counts, as 'd' shows. The temp builder adds its suffix even then, so 'Q' yields ".tmp".
TEST(DataFilePathsTest, PathTable)
{
    const QString srv = QStringLiteral("/srv");
    const struct {
        const char* name;
        QString path;
        // Latin-1 text. An empty literal stands for "no path" and equals a null QString as well as
        // an empty one.
        const char* expected;
    } rows[] = {
        {"data fork", HX::getDataFilePath(1234, 'D', srv), "/srv/1200.HXD/HX1234D"},
        {"resource fork", HX::getDataFilePath(1234, 'R', srv), "/srv/1200.HXD/HX1234R"},
        {"container letter has no data file", HX::getDataFilePath(1234, 'F', srv), ""},
        {"bucket 0", HX::getDataFilePath(99, 'D', srv), "/srv/0.HXD/HX99D"},
        {"bucket boundary", HX::getDataFilePath(100, 'D', srv), "/srv/100.HXD/HX100D"},
        {"largest id", HX::getDataFilePath(4294967295u, 'D', srv), "/srv/4294967200.HXD/HX4294967295D"},
        {"root with slash doubles it", HX::getDataFilePath(5, 'D', QStringLiteral("/srv/")), "/srv//0.HXD/HX5D"},
        {"temp data", HX::getDataFilePathTemp(1234, 'R', srv), "/srv/1200.HXD/HX1234R.tmp"},
        {"temp of bad letter", HX::getDataFilePathTemp(1234, 'Q', srv), ".tmp"},
        {"crc data", HX::getCRCFilePath(1234, 'D', srv), "/srv/1200.HXD/HX1234C-D"},
        {"crc resource", HX::getCRCFilePath(1234, 'R', srv), "/srv/1200.HXD/HX1234C-R"},
        {"crc container", HX::getCRCFilePath(5, 'F', srv), "/srv/FILESETS/HX5C"},
        {"crc temp container", HX::getCRCFilePath(5, 'X', srv), "/srv/FILESETS/temp-HX5C"},
        {"crc bad letter", HX::getCRCFilePath(5, 'd', srv), ""},
        {"admin work folder", HX::getAdminWorkFolderFilePath(srv), "/srv/ADMINWORK"},
        {"admin work file", HX::getAdminWorkFilePath(7, 'D', srv), "/srv/ADMINWORK/HX7D"},
        {"admin work bad letter", HX::getAdminWorkFilePath(7, 'X', srv), ""},
        {"container", HX::getFilesetRevisionContainerFilePath(42, srv), "/srv/FILESETS/HX42F"},
        {"relay container", HX::getFilesetRevisionContainerDravikFilePath(42, 3, srv), "/srv/FILESETS/HX42v3F"},
        {"relay temp container", HX::getTempFilesetRevisionContainerDravikFilePath(42, 3, srv),
         "/srv/FILESETS/HX42v3F.tmp"},
        {"temp container", HX::getTempFilesetRevisionContainerFilePath(42, srv), "/srv/FILESETS/temp-HX42F"},
        {"container temp location", HX::getFilesetRevisionContainerTempLocationFilePath(42, srv), "/srv/42.fileset"},
        {"container folder", HX::getFilesetRevisionContainerFolderFilePath(srv), "/srv/FILESETS"},
        {"reinstall", HX::getReinstallXMLFilePath(ucgid_t(18446744073709551615ull), srv),
         "/srv/REINSTALL/HX18446744073709551615FR"},
        {"server filesets", getServerDataPathForFilesets(srv), "/srv/FILESETS"},
        {"server admin work", getServerDataPathFor(srv, 7, 'D', true), "/srv/ADMINWORK/HX7D"},
        {"server data", getServerDataPathFor(srv, 7, 'R', false), "/srv/0.HXD/HX7R"},
        {"server container", getServerDataPathFor(srv, 7, 'F', true), "/srv/FILESETS/HX7F"},
        {"server bad letter", getServerDataPathFor(srv, 7, 'X', false), ""},
    };
    for (const auto& r : rows) {
        // All rows fail at the same source line, so the trace tells which one it was.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.path, QString::fromLatin1(r.expected));
    }
    // Kept out of the table because the result is compared as a std::filesystem::path, not as a
    // QString.
    EXPECT_EQ(getServerDataPathForFilesetIndexes("/srv"), std::filesystem::path("/srv/FILESETS_INDEX"));
}

} // namespace
