// The target paths of a revision's folders and files: ordinary folders below the root, the
// reserved folder IDs, the protected system locations with their exceptions, a cycle of
// parents, and the path sets. Each test's system root is its own temporary folder, so every
// target path lies below it.
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/SystemRoot.h"

#include <gtest/gtest.h>

namespace {

using HX::FilesetContainer;

class FilesetContainerPaths : public ::testing::Test {
protected:
    void addFolder(uint id, uint parent, const QString& name)
    {
        revision.folders[id] = QSharedPointer<HX::Folder>::create(id, parent, name, 0, 0, 0, accessRecord{}, 0,
                                                                  QByteArray(), false);
    }
    void addFile(uint id, uint folder, const QString& name, quint32 flags = 0)
    {
        revision.files[id] = QSharedPointer<HX::File>::create(5000, id, folder, name, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              accessRecord{}, flags, QByteArray());
    }
    QString folderPath(uint id) const { return revision.folders.at(id)->targetPath; }
    QString filePath(uint id) const { return revision.files.at(id)->targetPath; }
    // The path as it lies below this test's system root.
    static QString rooted(const QString& path) { return HX::systemPath(path); }

    hxtest::DataRoot m_dataRoot;
    FilesetContainer revision{nullptr, 5000, 2, 12, QStringLiteral("Apps"), QString(), kFSIdle, 0};
};

TEST_F(FilesetContainerPaths, OrdinaryAndReservedFolders)
{
    addFolder(200, 99, QStringLiteral("Applications"));
    addFolder(201, 200, QStringLiteral("Tool.app"));
    addFolder(300, 106, QStringLiteral("Prefs"));
    addFolder(301, 115, QStringLiteral("Other"));
    addFolder(302, 100, QStringLiteral("Shared"));
    addFolder(141, 99, QStringLiteral("ignored"));
    addFolder(142, 99, QStringLiteral("ignored"));
    addFolder(143, 99, QStringLiteral("ignored"));
    addFolder(144, 99, QStringLiteral("ignored"));
    addFolder(145, 99, QStringLiteral("ignored"));
    addFolder(400, 144, QStringLiteral("cache"));
    addFolder(401, 145, QStringLiteral("extra"));
    addFolder(402, 142, QStringLiteral("disk"));
    addFolder(403, 777, QStringLiteral("Orphan"));
    addFile(1, 200, QStringLiteral("App"));
    addFile(2, 0, QStringLiteral("a"));
    addFile(3, 201, QStringLiteral("Info.plist"));
    revision.buildPathsForAllFilesAndFolders();

    const QString dataRoot = HX::PathTool::getBasePath().absolutePath();
    const struct {
        uint id;
        QString path;
    } rows[] = {
        {200, rooted(QStringLiteral("/Applications"))},
        {201, rooted(QStringLiteral("/Applications/Tool.app"))},
        {300, rooted(QStringLiteral("/Users/All Users/Prefs"))},
        {301, rooted(QStringLiteral("/Users/All Users/Other"))},
        {302, rooted(QStringLiteral("/Users/Shared"))},
        {141, rooted(QStringLiteral("/imaging/drivers"))},
        {142, rooted(QStringLiteral("/imaging/images/osx/FS_5000"))},
        {143, rooted(QStringLiteral("/imaging/images/windows/FS_5000"))},
        {144, dataRoot},
        {145, dataRoot + QStringLiteral("/trust_store")},
        {400, dataRoot + QStringLiteral("/cache")},
        {401, dataRoot + QStringLiteral("/trust_store/extra")},
        {402, rooted(QStringLiteral("/imaging/images/osx/FS_5000/disk"))},
        {403, rooted(QStringLiteral("/Orphan"))},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(folderPath(row.id), row.path) << row.id;
        EXPECT_TRUE(revision.folderPaths.contains(row.path)) << row.id;
    }
    EXPECT_EQ(revision.folderPaths.size(), qsizetype(std::size(rows)));
    EXPECT_TRUE(dataRoot.startsWith(HX::systemRoot())) << "the data root lies below the moved system root";

    EXPECT_EQ(filePath(1), rooted(QStringLiteral("/Applications/App")));
    EXPECT_EQ(filePath(2), rooted(QStringLiteral("/a")));
    EXPECT_EQ(filePath(3), rooted(QStringLiteral("/Applications/Tool.app/Info.plist")));
    EXPECT_EQ(revision.filePaths.size(), 3);

    EXPECT_EQ(revision.findFolderPathByID(99), HX::systemRoot() + QLatin1Char('/'));
    EXPECT_EQ(revision.findFolderPathByID(200), rooted(QStringLiteral("/Applications")));
    EXPECT_TRUE(revision.findFolderPathByID(555).isEmpty());
    const QSharedPointer<HX::Folder> root = revision.findFolderByID(99);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->folderID, 99u);
    EXPECT_EQ(root->parentFolderID, 0u);
    EXPECT_TRUE(root->name.isEmpty());
    EXPECT_EQ(root->flags, 0u);
    EXPECT_FALSE(revision.findFolderByID(555));
}

TEST_F(FilesetContainerPaths, ProtectedLocationsAndTheirExceptions)
{
    addFolder(200, 99, QStringLiteral("usr"));
    addFolder(201, 200, QStringLiteral("local"));
    addFolder(202, 201, QStringLiteral("bin"));
    addFolder(203, 200, QStringLiteral("bin"));
    addFolder(204, 99, QStringLiteral("System"));
    addFolder(205, 204, QStringLiteral("Library"));
    addFolder(206, 205, QStringLiteral("Extensions"));
    addFolder(207, 206, QStringLiteral("Foo.kext"));
    addFolder(208, 99, QStringLiteral("var"));
    addFolder(209, 208, QStringLiteral("empty"));
    addFolder(210, 99, QStringLiteral("usrlocal"));
    addFile(1, 203, QStringLiteral("tool"));
    addFile(2, 202, QStringLiteral("tool"));
    addFile(3, 206, QStringLiteral("Info"));
    addFile(4, 207, QStringLiteral("Info"));
    hxtest::LogFile log;
    revision.buildPathsForAllFilesAndFolders();

    EXPECT_TRUE(revision.folderPaths.contains(rooted(QStringLiteral("/usr/local"))));
    EXPECT_TRUE(revision.folderPaths.contains(rooted(QStringLiteral("/usr/local/bin"))));
    EXPECT_FALSE(revision.folderPaths.contains(rooted(QStringLiteral("/usr/bin"))));
    EXPECT_FALSE(revision.folderPaths.contains(rooted(QStringLiteral("/usr"))));
    EXPECT_FALSE(revision.folderPaths.contains(rooted(QStringLiteral("/System/Library/Extensions"))))
        << "the exception ends with a separator";
    EXPECT_TRUE(revision.folderPaths.contains(rooted(QStringLiteral("/System/Library/Extensions/Foo.kext"))));
    EXPECT_TRUE(revision.folderPaths.contains(rooted(QStringLiteral("/var"))));
    EXPECT_FALSE(revision.folderPaths.contains(rooted(QStringLiteral("/var/empty"))));
    EXPECT_FALSE(revision.folderPaths.contains(rooted(QStringLiteral("/usrlocal")))) << "a text prefix: /usr covers it";

    // Files in protected folders leave the revision.
    EXPECT_EQ(revision.files.count(1), 0u);
    EXPECT_EQ(revision.files.count(3), 0u);
    EXPECT_EQ(revision.files.count(2), 1u);
    EXPECT_EQ(revision.files.count(4), 1u);
    EXPECT_EQ(revision.filePaths,
              (QSet<QString>{rooted(QStringLiteral("/usr/local/bin/tool")),
                             rooted(QStringLiteral("/System/Library/Extensions/Foo.kext/Info"))}));
    EXPECT_EQ(log.containing(QStringLiteral("File %1 (Fileset Apps, ID 12, revision ID 5000, version 2) in a protected "
                                            "folder, ignoring it")
                                 .arg(rooted(QStringLiteral("/usr/bin/tool"))))
                  .size(),
              1)
        << qPrintable(log.messages().join(QLatin1Char('\n')));
}

TEST_F(FilesetContainerPaths, NamesThatStepOutOfTheirFolderAreIgnored)
{
    addFolder(200, 99, QStringLiteral("Applications"));
    addFolder(201, 200, QStringLiteral("x/y/../../.."));  // stored as x:y/../../..: the disk root
    addFolder(202, 201, QStringLiteral("etc"));
    addFolder(203, 200, QStringLiteral("a/.."));          // stored as a:..: an ordinary name
    addFile(1, 200, QStringLiteral(".."));
    addFile(2, 200, QStringLiteral("x/y/../../../usr/bin/tool"));
    addFile(3, 202, QStringLiteral("passwd"));
    addFile(4, 200, QStringLiteral("Tool.app"));
    addFile(5, 200, QStringLiteral("."));
    hxtest::LogFile log;
    revision.buildPathsForAllFilesAndFolders();

    EXPECT_EQ(revision.folderPaths, (QSet<QString>{rooted(QStringLiteral("/Applications")),
                                                   rooted(QStringLiteral("/Applications/a:.."))}));
    EXPECT_EQ(revision.filePaths, QSet<QString>{rooted(QStringLiteral("/Applications/Tool.app"))});
    EXPECT_EQ(revision.files.size(), 1u);
    EXPECT_EQ(log.containing(QStringLiteral("steps out of its parent folder, ignoring it")).size(), 2);
    EXPECT_EQ(log.containing(QStringLiteral("steps out of its folder, ignoring it")).size(), 3);
}

TEST_F(FilesetContainerPaths, ACycleOfParentsEndsAfter201Steps)
{
    addFolder(200, 201, QStringLiteral("A"));
    addFolder(201, 200, QStringLiteral("B"));
    hxtest::LogFile log;
    revision.buildPathsForAllFilesAndFolders();
    EXPECT_EQ(log.containing(QStringLiteral(
                                 "Error, endless loop of paths in buildPathsForAllFolders for Fileset Apps, ID 12, "
                                 "revision ID 5000, version 2"))
                  .size(),
              2);
    const QString root = HX::systemRoot();
    const QString path = folderPath(200);
    ASSERT_TRUE(path.startsWith(root + QLatin1Char('/')));
    const QStringList components = path.mid(root.size() + 1).split(QLatin1Char('/'));
    EXPECT_EQ(components.size(), 201);
    EXPECT_EQ(components.last(), QStringLiteral("A"));
    EXPECT_EQ(components.first(), QStringLiteral("A")) << "201 steps alternate A and B, starting and ending at A";
}

TEST_F(FilesetContainerPaths, AChainOfExactly201FoldersEndsWithoutTheLoopLine)
{
    // 200 ordinary folders and the root take 201 steps.
    for (uint id = 200; id < 400; ++id)
        addFolder(id, id == 200 ? 99 : id - 1, QStringLiteral("f"));
    hxtest::LogFile log;
    revision.buildPathsForAllFilesAndFolders();
    EXPECT_TRUE(log.containing(QStringLiteral("endless loop")).isEmpty());
    EXPECT_EQ(folderPath(399).mid(HX::systemRoot().size()).count(QStringLiteral("/f")), 200);
}

TEST_F(FilesetContainerPaths, OverwriteSettingsFillTheirSets)
{
    addFolder(200, 99, QStringLiteral("Library"));
    addFile(1, 200, QStringLiteral("always"), 0x00);
    addFile(2, 200, QStringLiteral("older"), 0x10 | 0x02);
    addFile(3, 200, QStringLiteral("never"), 0x20 | 0x08);
    addFile(4, 200, QStringLiteral("both bits"), 0x30);
    addFile(5, 200, QStringLiteral("a/b/c"));
    revision.buildPathsForAllFilesAndFolders();
    EXPECT_EQ(revision.overwriteIfOlderPaths, QSet<QString>{rooted(QStringLiteral("/Library/older"))});
    EXPECT_EQ(revision.neverOverwritePaths, QSet<QString>{rooted(QStringLiteral("/Library/never"))});
    EXPECT_EQ(filePath(5), rooted(QStringLiteral("/Library/a:b/c"))) << "the first slash is part of the name";
    EXPECT_EQ(revision.filePaths.size(), 5);
}

TEST_F(FilesetContainerPaths, TheTestRootReplacesTheFileSystemRoot)
{
    FilesetContainer::setQAGlobalRootPath(QStringLiteral("/tmp/qa/"));
    addFile(1, 99, QStringLiteral("a"));
    addFile(2, 12345, QStringLiteral("b"));
    addFolder(200, 99, QStringLiteral("usr"));
    addFolder(201, 200, QStringLiteral("bin"));
    revision.buildPathsForAllFilesAndFolders();
    EXPECT_EQ(revision.getRootPath(), QStringLiteral("/tmp/qa/"));
    EXPECT_EQ(filePath(1), QStringLiteral("/tmp/qa/a"));
    EXPECT_EQ(filePath(2), rooted(QStringLiteral("/b"))) << "an unknown folder ignores the test root";
    EXPECT_TRUE(revision.folderPaths.contains(QStringLiteral("/tmp/qa/usr/bin")))
        << "protected locations are those of the system";
    FilesetContainer::setQAGlobalRootPath(QString());
    EXPECT_EQ(revision.getRootPath(), HX::systemRoot() + QLatin1Char('/'));
}

TEST_F(FilesetContainerPaths, RebuildingStartsFromEmptySets)
{
    addFolder(200, 99, QStringLiteral("Library"));
    addFile(1, 200, QStringLiteral("x"), 0x20);
    revision.buildPathsForAllFilesAndFolders();
    revision.folders.at(200)->name = QStringLiteral("Other");
    revision.buildPathsForAllFilesAndFolders();
    EXPECT_EQ(revision.folderPaths, QSet<QString>{rooted(QStringLiteral("/Other"))});
    EXPECT_EQ(revision.filePaths, QSet<QString>{rooted(QStringLiteral("/Other/x"))});
    EXPECT_EQ(revision.neverOverwritePaths, QSet<QString>{rooted(QStringLiteral("/Other/x"))});
}

} // namespace
