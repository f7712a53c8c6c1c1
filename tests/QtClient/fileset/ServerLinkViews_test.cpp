// The plain values the server link reads of a revision: every field its download and its
// reports use, taken from the revision and its files.
#include "support/QtPrinters.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/ServerLinkViews.h"

#include <gtest/gtest.h>

namespace {

using HX::FilesetContainer;

QSharedPointer<HX::File> file(uint id, const QString& name, qint64 dataSize, qint64 resourceSize, quint32 dataCrc,
                              quint32 resourceCrc)
{
    return QSharedPointer<HX::File>::create(345, id, 99, name, 0, 0, 0, 0, dataSize, resourceSize, dataCrc,
                                            resourceCrc, 0, accessRecord{}, 0, QByteArray());
}

TEST(ServerLinkViews, TheDownloadViewCarriesTheRevisionsIdsAndTexts)
{
    FilesetContainer revision(nullptr, 345, 7, 12, QStringLiteral("Office"), QStringLiteral("2.0"), kFSIdle, 0);
    revision.associationId = 88;

    const HX::RevisionDownload view = HX::revisionDownloadView(revision);
    EXPECT_EQ(view.revisionId, 345u);
    EXPECT_EQ(view.version, 7u);
    EXPECT_EQ(view.associationId, 88u);
    EXPECT_FALSE(view.active);
    EXPECT_EQ(view.description, FilesetContainer::getLogDescription("Office", 12, "2.0", 345, false));
    EXPECT_EQ(view.fullDescription, FilesetContainer::getLogDescription("Office", 12, "2.0", 345, true));
    EXPECT_NE(view.description, view.fullDescription);

    revision.filesActive = true;
    EXPECT_TRUE(HX::revisionDownloadView(revision).active);
    revision.filesActive = false;
    revision.setStatus(kFSActive);
    EXPECT_TRUE(HX::revisionDownloadView(revision).active);
}

TEST(ServerLinkViews, FilesToFetchKeepEveryForkFieldInIdOrder)
{
    FilesetContainer::FileMap files;
    files[30] = file(30, QStringLiteral("late"), 300, 0, 0x3333, 0);
    files[10] = file(10, QStringLiteral("early"), 100, 40, 0x1111, 0x2222);
    files[20] = nullptr;

    const HX::FilesToFetch list = HX::filesToFetch(files);
    ASSERT_EQ(list.size(), 2u) << "an empty entry has nothing to fetch";
    EXPECT_EQ(list[0].fileID, 10u);
    EXPECT_EQ(list[0].name, QStringLiteral("early"));
    EXPECT_EQ(list[0].dataForkSize, 100);
    EXPECT_EQ(list[0].resourceForkSize, 40);
    EXPECT_EQ(list[0].dataForkCRC, 0x1111u);
    EXPECT_EQ(list[0].resourceForkCRC, 0x2222u);
    EXPECT_EQ(list[1].fileID, 30u);
    EXPECT_EQ(list[1].name, QStringLiteral("late"));
    EXPECT_EQ(list[1].dataForkSize, 300);
    EXPECT_EQ(list[1].resourceForkSize, 0);
    EXPECT_EQ(list[1].dataForkCRC, 0x3333u);
}

} // namespace
