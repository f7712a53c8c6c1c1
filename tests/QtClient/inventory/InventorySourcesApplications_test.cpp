/*
 * Checks that the application inventory is built from bundle query results: a fake query supplies
 * one bundle, and the test reads back its identifier and the number of query runs.
 */
#include "QtClient/inventory/InventorySources.h"
#include "support/FakeApplicationBundleQuery.h"

#include <gtest/gtest.h>

namespace {

TEST(InventorySourcesApplicationsTest, InstalledApplicationsComeFromTheBundleQuery)
{
    hxtest::FakeApplicationBundleQuery query;
    query.results = {QVariantMap{{QStringLiteral("kMDItemFSName"), QStringLiteral("Notes.app")},
                                 {QStringLiteral("kMDItemCFBundleIdentifier"), QStringLiteral("com.example.notes")}}};
    const JsonObjectList<HXIApplication> apps = HX::InventorySources::instance()->installedApplications(nullptr);
    ASSERT_EQ(apps.size(), 1u);
    // The product id is the bundle identifier, not the file name.
    EXPECT_EQ(apps[0].getProduct_id(), QStringLiteral("com.example.notes"));
    EXPECT_EQ(query.runs, 1);
}

} // namespace
