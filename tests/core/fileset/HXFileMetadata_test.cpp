#include "core/fileset/HXFileMetadata.h"
#include "support/FakeFileAttributes.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

TEST(HXFileMetadataTest, KindsTable)
{
    const QString file = hxtest::tempPath(QStringLiteral("file.bin"));
    const QString folder = hxtest::tempPath(QStringLiteral("folder"));
    const QString folderLink = hxtest::tempPath(QStringLiteral("folder-link"));
    const QString dangling = hxtest::tempPath(QStringLiteral("dangling"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::symlink(local(folder).constData(), local(folderLink).constData()), 0);
    ASSERT_EQ(::symlink("nowhere", local(dangling).constData()), 0);
    const struct utimbuf times = {1700000000, 1600000000};
    ASSERT_EQ(::utime(local(file).constData(), &times), 0);

    const struct {
        const char* name;
        QString path;
        bool exists, isDirectory, isSymLink;
    } rows[] = {
        {"file", file, true, false, false},
        {"folder", folder, true, true, false},
        {"link to a folder is a link", folderLink, true, false, true},
        {"dangling link exists", dangling, true, false, true},
        {"missing", hxtest::tempPath(QStringLiteral("missing")), false, false, false},
        {"empty path", QString(), false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HXFileMetadata metadata(r.path);
        EXPECT_FALSE(metadata.basicRead);
        metadata.readBasicData();
        EXPECT_TRUE(metadata.basicRead);
        EXPECT_EQ(metadata.path, r.path);
        EXPECT_EQ(metadata.exists, r.exists);
        EXPECT_EQ(metadata.isDirectory, r.isDirectory);
        EXPECT_EQ(metadata.isSymLink, r.isSymLink);
        struct stat st {};
        if (r.exists) {
            ASSERT_EQ(::lstat(local(r.path).constData(), &st), 0);
            EXPECT_EQ(metadata.ownerUid, st.st_uid);
            EXPECT_EQ(metadata.ownerGid, st.st_gid);
            EXPECT_EQ(metadata.mode, st.st_mode);
            EXPECT_EQ(metadata.modificationTime, st.st_mtime);
            EXPECT_NE(metadata.creationTime, 0);
        } else {
            EXPECT_EQ(metadata.mode, 0u);
            EXPECT_EQ(metadata.dataSize, 0u);
            EXPECT_EQ(metadata.modificationTime, 0);
            EXPECT_EQ(metadata.creationTime, 0);
        }
        EXPECT_EQ(metadata.resourceForkSize, 0u);
        EXPECT_FALSE(metadata.isHidden);
    }

    HXFileMetadata fileData(file);
    fileData.readBasicData();
    EXPECT_EQ(fileData.dataSize, 1234u);
    EXPECT_EQ(fileData.modificationTime, 1600000000);
    HXFileMetadata folderData(folder);
    folderData.readBasicData();
    EXPECT_EQ(folderData.dataSize, 0u);
}

TEST(HXFileMetadataTest, ReadsOnlyOnce)
{
    const QString file = hxtest::tempPath(QStringLiteral("once"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    HXFileMetadata metadata(file);
    metadata.readBasicData();
    ASSERT_TRUE(QFile::remove(file));
    metadata.readBasicData();
    EXPECT_TRUE(metadata.exists) << "a snapshot";
    EXPECT_EQ(metadata.dataSize, 3u);

    HXFileMetadata missing(file);
    missing.readBasicData();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    missing.readBasicData();
    EXPECT_FALSE(missing.exists);
}

} // namespace

namespace {

// What the attributes layer reports reaches the snapshot: the hidden flag, the fork's size,
// and the modification time where no birth time is kept.
TEST(HXFileMetadataTest, FieldsFollowTheAttributesLayer)
{
    hxtest::FakeFileAttributes attributes;
    hxtest::FakeFileAttributes::Item hidden;
    hidden.status.mode = 0100600;
    hidden.status.size = 10;
    hidden.status.uid = 501;
    hidden.status.gid = 20;
    hidden.status.modificationTime = 1600000000;
    hidden.status.birthTime = 1500000000;
    hidden.flags = HX::kHiddenFlag | 0x2; // hidden, and another flag
    hidden.resourceForkSize = 4096;
    attributes.setItem(QStringLiteral("/Users/jane/.secret"), hidden);
    hxtest::FakeFileAttributes::Item plain = hidden;
    plain.flags = 0x2;
    plain.status.birthTime.reset();
    plain.resourceForkSize = 0;
    attributes.setItem(QStringLiteral("/Users/jane/plain"), plain);

    HXFileMetadata first(QStringLiteral("/Users/jane/.secret"));
    first.readBasicData();
    EXPECT_TRUE(first.exists);
    EXPECT_TRUE(first.isHidden);
    EXPECT_EQ(first.resourceForkSize, 4096u);
    EXPECT_EQ(first.creationTime, 1500000000);
    EXPECT_EQ(first.ownerUid, 501u);
    EXPECT_EQ(first.ownerGid, 20u);
    EXPECT_EQ(first.dataSize, 10u);

    HXFileMetadata second(QStringLiteral("/Users/jane/plain"));
    second.readBasicData();
    EXPECT_FALSE(second.isHidden);
    EXPECT_EQ(second.creationTime, 1600000000) << "no birth time kept";

    HXFileMetadata missing(QStringLiteral("/Users/jane/none"));
    missing.readBasicData();
    EXPECT_FALSE(missing.exists);
    EXPECT_FALSE(missing.isHidden);
}

} // namespace
