// The revision a download of the server link reads and reports on: the one the revision's owner
// holds under its ID, so that a newer version being made from a held one downloads as the held
// one, and a revision nobody holds downloads nothing.
#include "support/DataRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/File.h"
#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/RevisionDownloadHandle.h"
#include "QtClient/server/ServerConnection.h"

#include "support/LogFile.h"

#include <gtest/gtest.h>

namespace {

QSharedPointer<HX::FilesetContainer> revision(HX::Catalog* catalog, uint id, uint version, const QString& name)
{
    auto made = QSharedPointer<HX::FilesetContainer>::create(catalog, id, version, 50, name, QStringLiteral("1.0"),
                                                             kFSActive, 0);
    made->files[4] = QSharedPointer<HX::File>::create(id, 4, 99, QStringLiteral("four"), 0, 0, 0, 0, 10, 0, 0, 0, 0,
                                                      accessRecord{}, 0, QByteArray());
    return made;
}

TEST(RevisionDownloadHandle, ANewerVersionDownloadsAsTheHeldOneAndAnUnheldRevisionAsNothing)
{
    hxtest::DataRoot dataRoot;
    HX::Catalog catalog(false);
    const auto held = revision(&catalog, 60, 1, QStringLiteral("Held"));
    catalog.QAaddFilesetToInventory(60, held);
    const auto newer = revision(&catalog, 60, 2, QString());

    HX::RevisionDownloadHandle handle = HX::RevisionDownloadHandle::heldFor(*newer);
    ASSERT_TRUE(handle.view());
    EXPECT_EQ(handle.view()->version, 1u);
    EXPECT_EQ(handle.view()->description, held->getNameOrIdOrBoth(false));
    ASSERT_EQ(handle.files().size(), 1u);
    handle.setStatus(kFSDownloading, 0.5f);
    EXPECT_EQ(held->status, kFSDownloading);
    EXPECT_EQ(newer->status, kFSActive);

    const auto stray = revision(&catalog, 61, 1, QStringLiteral("Stray"));
    HX::RevisionDownloadHandle none = HX::RevisionDownloadHandle::heldFor(*stray);
    EXPECT_EQ(none.revisionId(), 61u);
    EXPECT_FALSE(none.view());
    EXPECT_TRUE(none.files().empty());
    EXPECT_TRUE(none.linkMatchingActiveCopies().empty());
    none.setStatus(kFSDownloading, 0.5f);
    EXPECT_EQ(stray->status, kFSActive);
    catalog.QAdeleteFilesetFromInventory(60);
}

// The link refuses a revision nobody holds before it asks the server anything.
TEST(RevisionDownloadHandle, TheLinkFetchesNothingForARevisionNobodyHolds)
{
    hxtest::DataRoot dataRoot;
    HX::ServerConnection connection(nullptr);
    HX::RevisionDownloadHandle none(62, nullptr);
    hxtest::LogFile log;
    EXPECT_EQ(connection.downloadAllFilesetFiles(none), kFSManifestNetworkError);
    EXPECT_EQ(connection.downloadSubsetofFilesetFiles(none, 1, {}), kFSManifestNetworkError);
    EXPECT_EQ(log.containing(
                     QStringLiteral("[downloadAllFilesetFiles] revision 62 is not in the catalog, nothing to download"))
                  .size(),
              1);
    EXPECT_EQ(
        log.containing(
               QStringLiteral("[downloadSubsetofFilesetFiles] revision 62 is not in the catalog, nothing to download"))
            .size(),
        1);
}

} // namespace
