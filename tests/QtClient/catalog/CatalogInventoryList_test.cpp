// The catalog's list of installed fileset revisions for the inventory: which revisions count
// and what each record carries.
#include "support/DataRoot.h"

#include "QtClient/catalog/Catalog.h"
#include "QtClient/fileset/FilesetContainer.h"

#include "model/HXIFileset.h"
#include "model/JsonObjectList.h"

#include <gtest/gtest.h>

namespace {

TEST(CatalogInventoryList, ListsActiveAndSkippedRevisionsInRevisionOrder)
{
    hxtest::DataRoot dataRoot;
    HX::Catalog catalog(false);
    const struct {
        uint revision;
        FilesetStatusValue status;
        bool filesActive;
        bool listed;
    } cases[] = {
        {9, kFSActive, false, true},
        {3, kFSSkipped, false, true},
        {5, kFSWaitingForLogoutToActivate, true, false}, // active files, but waiting for a logout
        {7, kFSIdle, false, false},
        {8, kFSIdle, true, true}, // its files are in place
        {4, kFSInstallFailed, false, false},
    };
    for (const auto& c : cases) {
        auto revision = QSharedPointer<HX::FilesetContainer>::create(&catalog, c.revision, 2, 100 + c.revision,
                                                                     QStringLiteral("Fileset %1").arg(c.revision),
                                                                     QStringLiteral("R"), c.status, 1'700'000'000L);
        revision->filesActive = c.filesActive;
        ASSERT_TRUE(catalog.QAaddFilesetToInventory(c.revision, revision));
    }
    const JsonObjectList<HXIFileset> list = catalog.getListForInventory();
    QList<qint64> revisions;
    for (const HXIFileset& fileset : list)
        revisions.append(fileset.getRevision_id());
    EXPECT_EQ(revisions, (QList<qint64>{3, 8, 9}));

    const HXIFileset& first = list.front();
    EXPECT_EQ(first.getFileset_id(), 103);
    EXPECT_EQ(first.getName(), QStringLiteral("Fileset 3"));
    EXPECT_EQ(first.getVersion(), 2);
    EXPECT_EQ(first.getInstall_date(), QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    EXPECT_EQ(first.getInstall_size(), 0) << "no files";
    EXPECT_FALSE(first.getKiosk());
}

} // namespace
