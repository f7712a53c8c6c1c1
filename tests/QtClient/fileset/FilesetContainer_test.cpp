// One fileset revision: its status and the signal that carries each change through the
// catalog, the status tests, the lazy reading of its container file, the kind predicates that
// never read it, sizes, path sets and the texts that name it.
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/FilesetPropertyKeys.h"
#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

namespace {

using HX::FilesetContainer;

// A container file as the server writes it: the 60-byte big-endian header, then the properties.
void writeContainer(uint revisionId, uint version, const QByteArray& properties)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << quint32(0) << quint32(0) << quint32(0) << quint32(revisionId) << quint32(version) << quint32(0)
        << quint32(0) << quint32(0) << quint32(60 + properties.size()) << quint32(0);
    out.writeRawData("HXfc", 4);
    out << quint32(properties.size()) << quint32(12) << quint32(0) << quint32(0);
    out.writeRawData(properties.constData(), int(properties.size()));
    QFile file(HX::PathTool::getFilesetContainerPathFor(revisionId, version));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray plist(const QByteArray& entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries + "</dict></plist>\n";
}

QSharedPointer<HX::File> file(uint id, const QString& name, qint64 dataSize = 0, qint64 resourceSize = 0)
{
    return QSharedPointer<HX::File>::create(5, id, 99, name, 0, 0, 0, 0, dataSize, resourceSize, 0, 0, 0,
                                            accessRecord{}, 0, QByteArray());
}

class FilesetContainerTest : public ::testing::Test {
protected:
    void TearDown() override { setUnitTestCurrentTime(0); }

    hxtest::DataRoot m_dataRoot;
    HX::Catalog catalog{false};
};

TEST_F(FilesetContainerTest, StatusChangesReachTheCatalog)
{
    setUnitTestCurrentTime(1700000000);
    FilesetContainer revision(&catalog, 345, 2, 12, QStringLiteral("Office"), QStringLiteral("2.0"), kFSIdle, 5);
    QSignalSpy own(&revision, &FilesetContainer::statusUpdated);
    QSignalSpy relayed(&catalog, &HX::Catalog::filesetStatusChanged);

    revision.setStatus(kFSIdle);
    EXPECT_EQ(own.count(), 0) << "same status, no progress";
    EXPECT_EQ(revision.statusTime, 5);

    hxtest::LogFile log;
    revision.setStatus(kFSDownloading);
    ASSERT_EQ(relayed.count(), 1);
    EXPECT_EQ(relayed[0][0].toUInt(), 345u);
    EXPECT_EQ(relayed[0][1].value<FilesetStatusValue>(), kFSDownloading);
    EXPECT_EQ(relayed[0][2].toUInt(), 1700000000u);
    EXPECT_EQ(relayed[0][3].toFloat(), 0.0f);
    EXPECT_EQ(revision.statusTime, 1700000000);
    EXPECT_EQ(log.containing(QStringLiteral("Fileset Office, ID 12, revision 2.0, ID 345 changing status to 2")).size(), 1);

    setUnitTestCurrentTime(1700000060);
    revision.setStatus(kFSDownloading, 0.5f);
    ASSERT_EQ(relayed.count(), 2) << "the same status with progress is reported again";
    EXPECT_EQ(relayed[1][3].toFloat(), 0.5f);
    EXPECT_EQ(revision.statusTime, 1700000060);
    EXPECT_EQ(own.count(), 2);

    QSignalSpy reboot(&catalog, &HX::Catalog::rebootMessageChanged);
    Q_EMIT revision.rebootMessageChanged(QStringLiteral("Restart"), QStringLiteral("soon"));
    ASSERT_EQ(reboot.count(), 1);
    EXPECT_EQ(reboot[0][1].toString(), QStringLiteral("soon"));

    // Without a catalog nothing is connected, and nothing breaks.
    FilesetContainer alone(nullptr, 1, 1, 1, QString(), QString(), kFSIdle, 0);
    alone.setStatus(kFSActive);
    EXPECT_EQ(alone.status, kFSActive);
}

TEST_F(FilesetContainerTest, StatusTests)
{
    const std::set<int> active = {0, 4, 7, 10, 102, 109, 110};
    const std::set<int> vppErrors = {101, 103, 104, 105, 106, 108, 111};
    FilesetContainer revision(nullptr, 1, 1, 1, QString(), QString(), kFSIdle, 0);
    for (int status = -200; status <= 4000; ++status) {
        SCOPED_TRACE(status);
        revision.status = static_cast<FilesetStatusValue>(status);
        revision.filesActive = false;
        EXPECT_EQ(revision.isActive(), active.count(status) == 1);
        EXPECT_EQ(revision.isActiveOrSkipped(), active.count(status) == 1 || status == 210);
        EXPECT_EQ(FilesetContainer::isVppError(revision.status), vppErrors.count(status) == 1);
        EXPECT_EQ(revision.isStatusVPPError(), vppErrors.count(status) == 1);
        revision.filesActive = true;
        EXPECT_TRUE(revision.isActive());
        EXPECT_TRUE(revision.isActiveOrSkipped());
    }
}

TEST_F(FilesetContainerTest, StatusTextHasThePercentagePlaceholder)
{
    FilesetContainer revision(nullptr, 1, 1, 1, QString(), QString(), kFSDownloading, 0);
    EXPECT_EQ(revision.statusString(0), QStringLiteral("Downloading: %1%"));
    revision.status = static_cast<FilesetStatusValue>(20);
    EXPECT_EQ(revision.statusString(0), QStringLiteral("Fileset Error"));
}

TEST_F(FilesetContainerTest, TheContainerIsReadOnFirstNeedAndOnlyOnce)
{
    FilesetContainer revision(&catalog, 77, 3, 12, QStringLiteral("From manifest"), QString(), kFSIdle, 0);
    // Missing: nothing is read, and the next operation tries again.
    EXPECT_EQ(revision.totalSizeBytes(), 0);
    EXPECT_FALSE(revision.containerProcessed);
    EXPECT_TRUE(revision.properties().isEmpty());

    writeContainer(77, 3,
                   plist("<key>name</key><string>Profiles</string><key>subType</key><integer>22</integer>"
                         "<key>isPatchInstaller</key><true/>"));
    EXPECT_FALSE(revision.isProfileFileset()) << "the predicates never read the container";
    EXPECT_EQ(revision.properties().value(filesetSubTypeKey).toInt(), 22);
    EXPECT_TRUE(revision.containerProcessed);
    EXPECT_TRUE(revision.isProfileFileset());
    EXPECT_EQ(revision.name, QStringLiteral("Profiles"));
    EXPECT_TRUE(revision.patchInstaller);

    // Read once: a changed file is not read again.
    writeContainer(77, 3, plist("<key>subType</key><integer>45</integer>"));
    EXPECT_TRUE(revision.properties().contains(QStringLiteral("name")));
    EXPECT_EQ(revision.processFilesetContainer(), 0);
    EXPECT_TRUE(revision.isProfileFileset());

    // A container of another revision is refused.
    FilesetContainer other(&catalog, 78, 3, 12, QString(), QString(), kFSIdle, 0);
    QFile::copy(HX::PathTool::getFilesetContainerPathFor(77, 3), HX::PathTool::getFilesetContainerPathFor(78, 3));
    EXPECT_EQ(other.processFilesetContainer(), -1);
    EXPECT_FALSE(other.containerProcessed);
}

TEST_F(FilesetContainerTest, KindPredicates)
{
    using Predicate = bool (FilesetContainer::*)() const;
    const struct {
        const char* name;
        Predicate predicate;
        std::set<quint32> trueFor;
    } rows[] = {
        {"isProfileFileset", &FilesetContainer::isProfileFileset, {22}},
        {"isWinProfileFileset", &FilesetContainer::isWinProfileFileset, {41}},
        {"isImagingFileset", &FilesetContainer::isImagingFileset, {31, 32, 42}},
        {"isWindowsImageFileset", &FilesetContainer::isWindowsImageFileset, {31, 42}},
        {"isWindowsDriverFileset", &FilesetContainer::isWindowsDriverFileset, {32}},
        {"isWindowsSoftwareUpdateFileset", &FilesetContainer::isWindowsSoftwareUpdateFileset, {48}},
        {"isLinuxAptFileset", &FilesetContainer::isLinuxAptFileset, {50}},
        {"isWingetFileset", &FilesetContainer::isWingetFileset, {44}},
        {"isAutoPkgFileset", &FilesetContainer::isAutoPkgFileset, {45}},
        {"isHalvexPolicy", &FilesetContainer::isHalvexPolicy, {36}},
        {"isDDMConfiguration", &FilesetContainer::isDDMConfiguration, {46}},
        {"isDDMAsset", &FilesetContainer::isDDMAsset, {47}},
        {"isMacMDMOSUpdate", &FilesetContainer::isMacMDMOSUpdate, {40}},
    };
    FilesetContainer revision(nullptr, 1, 1, 1, QString(), QString(), kFSIdle, 0);
    for (const auto& row : rows) {
        for (quint32 type = 0; type <= 55; ++type) {
            revision.filesetProperties.insert(filesetSubTypeKey, type);
            EXPECT_EQ((revision.*row.predicate)(), row.trueFor.count(type) == 1) << row.name << " for " << type;
        }
    }

    // The static forms answer for a properties list.
    PListDocument doc;
    doc.insert(filesetSubTypeKey, 49);
    EXPECT_TRUE(FilesetContainer::isLinuxSoftwareUpdateFileset(doc));
    EXPECT_FALSE(FilesetContainer::isWindowsSoftwareUpdateFileset(doc));
    doc.insert(filesetSubTypeKey, 22);
    EXPECT_TRUE(FilesetContainer::isProfileFileset(doc));
    doc.insert(isWin64BitReadyKey, true);
    EXPECT_TRUE(FilesetContainer::isWin64BitReady(doc));
}

TEST_F(FilesetContainerTest, StoreAppsAndLegacyUpdates)
{
    const struct {
        const char* name;
        quint32 subType;
        QVariant appType;
        bool macApp;
    } rows[] = {
        {"macOS app", 25, 3, true},
        {"universal app", 25, 4, true},
        {"iOS app", 25, 1, false},
        {"book", 25, 2, false},
        {"no app type", 25, QVariant(), false},
        {"macOS app type on another fileset", 26, 3, false},
    };
    for (const auto& row : rows) {
        FilesetContainer revision(nullptr, 1, 1, 1, QString(), QString(), kFSIdle, 0);
        revision.filesetProperties.insert(filesetSubTypeKey, row.subType);
        if (row.appType.isValid())
            revision.filesetProperties.insert(QStringLiteral("iosApplicationType"), row.appType);
        EXPECT_EQ(revision.isMacITunesAppFileset(), row.macApp) << row.name;
    }

    FilesetContainer update(nullptr, 1, 1, 1, QString(), QString(), kFSIdle, 0);
    update.filesetProperties.insert(softwareUpdateID, QStringLiteral("041-1234"));
    EXPECT_TRUE(update.getIsLegacySoftwareUpdateFileset());
    update.filesetProperties.insert(filesetSubTypeKey, 48);
    EXPECT_FALSE(update.getIsLegacySoftwareUpdateFileset());
}

TEST_F(FilesetContainerTest, UninstallWhenPassiveAsksOnlyAutoPkg)
{
    FilesetContainer plain(&catalog, 90, 1, 1, QString(), QString(), kFSIdle, 0);
    EXPECT_TRUE(plain.uninstallWhenMadePassiveAutopkg());
    EXPECT_FALSE(plain.containerProcessed) << "no need to read it";

    writeContainer(91, 1, plist("<key>subType</key><integer>45</integer>"));
    FilesetContainer autopkg(&catalog, 91, 1, 1, QString(), QString(), kFSIdle, 0);
    autopkg.processFilesetContainer();
    EXPECT_FALSE(autopkg.uninstallWhenMadePassiveAutopkg());
    autopkg.filesetProperties.insert(autopkgUninstallWhenPassive, true);
    EXPECT_TRUE(autopkg.uninstallWhenMadePassiveAutopkg());
}

TEST_F(FilesetContainerTest, SizesAndTheWindowsMdmFile)
{
    FilesetContainer revision(&catalog, 92, 1, 1, QString(), QString(), kFSIdle, 0);
    revision.containerProcessed = true;
    revision.files[3] = file(3, QStringLiteral("b.xml"), 100, 20);
    revision.files[7] = file(7, QStringLiteral("a.xml"), 5000000000, 0);
    revision.files[9] = file(9, QStringLiteral("A.XML"), 1, 1);
    revision.files[11] = file(11, QStringLiteral("notes.xml.txt"));
    EXPECT_EQ(revision.totalSizeBytes(), 5000000122);
    EXPECT_EQ(revision.findWinMDMFile(), 7u);
    revision.files.erase(7);
    revision.files.erase(3);
    EXPECT_EQ(revision.findWinMDMFile(), 0u);
}

TEST_F(FilesetContainerTest, ActivePathSetsAddTheRevisionsPaths)
{
    FilesetContainer revision(&catalog, 93, 1, 1, QStringLiteral("Fonts"), QString(), kFSIdle, 0);
    revision.containerProcessed = true;
    revision.filePaths = {QStringLiteral("/Library/Fonts/a.ttf"), QStringLiteral("/Library/Fonts/b.ttf")};
    revision.folderPaths = {QStringLiteral("/Library/Fonts")};
    std::unordered_set<QString> paths = {QStringLiteral("/Library/Fonts/a.ttf"), QStringLiteral("/x")};
    hxtest::LogFile log;
    revision.getActiveFilePathSet(paths);
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_EQ(log.containing(QStringLiteral(
                                 "FilesetContainer::getActiveFilePathSet for Fileset Fonts added 2 files, pathSet.size() now: 3"))
                  .size(),
              1);
    std::unordered_set<QString> folders;
    revision.getActiveFolderPathSet(folders);
    EXPECT_EQ(folders, std::unordered_set<QString>{QStringLiteral("/Library/Fonts")});
    EXPECT_EQ(log.containing(QStringLiteral(
                                 "FilesetContainer::getActiveFolderPathSet for Fileset Fonts added 1 folders, pathSet.size() now: 1"))
                  .size(),
              1);
}

TEST_F(FilesetContainerTest, LogDescriptions)
{
    const struct {
        QString name;
        QString revisionName;
        bool both;
        const char* text;
    } rows[] = {
        {QStringLiteral("Office"), QStringLiteral("2.0"), true, "Fileset Office, ID 12, revision 2.0, ID 345"},
        {QStringLiteral("Office"), QStringLiteral("2.0"), false, "Fileset Office, revision 2.0"},
        {QString(), QString(), false, "Fileset ID 12, revision ID 345"},
        {QString(), QString(), true, "Fileset ID 12, revision ID 345"},
        {QStringLiteral("Office"), QString(), true, "Fileset Office, ID 12, revision ID 345"},
        {QString(), QStringLiteral("2.0"), true, "Fileset ID 12, revision 2.0, ID 345"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FilesetContainer::getLogDescription(row.name, 12, row.revisionName, 345, row.both),
                  QLatin1String(row.text));
        const FilesetContainer revision(nullptr, 345, 1, 12, row.name, row.revisionName, kFSIdle, 0);
        EXPECT_EQ(revision.getNameOrIdOrBoth(row.both), QLatin1String(row.text));
    }
    gpb_client::UserManifestFileset entry;
    entry.set_fileset_name("Office");
    entry.set_id(12);
    entry.set_fileset_revision_name("2.0");
    entry.set_revision_id(345);
    EXPECT_EQ(FilesetContainer::getLogDescription(entry, true), QStringLiteral("Fileset Office, ID 12, revision 2.0, ID 345"));
}

} // namespace
