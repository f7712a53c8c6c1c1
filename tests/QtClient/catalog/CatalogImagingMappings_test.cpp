// Imaging mode: the mappings a work-list pass posts to the local imaging appliance (the post is
// replaced by a recorder), posted only when they changed and again after a failed post.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "core/foundation/JsonHelpers.h"
#include "core/foundation/ProcessFlags.h"
#include "support/CatalogTestAccess.h"
#include "support/LogFile.h"

namespace {

class CatalogImagingMappings : public hxtest::CatalogPassFixture {
protected:
    void SetUp() override
    {
        CatalogPassFixture::SetUp();
        catalog.serverConnection()->initServer(true, 0, nullptr);
        catalog.serverConnection()->setLastAllowed(true);
        CatalogTestAccess::operationsForTests(catalog).postImagingMappings = [this](const QByteArray& body) {
            posts.append(body);
            return failPost ? QStringLiteral("connection refused") : QString();
        };
    }
    void TearDown() override
    {
        catalog.serverConnection()->initServer(false, 0, nullptr);
        CatalogPassFixture::TearDown();
    }
    void device(quint64 id, const QString& serial, const QStringList& macs, bool locked = false)
    {
        HX::Catalog::ImagingClientInfo info;
        info.clientID = ucgid_t(id);
        info.clientName = QStringLiteral("pc%1").arg(id);
        info.serialNumber = serial;
        info.macAddresses = macs;
        info.locked = locked;
        CatalogTestAccess::imagingClients(catalog).insert(ucgid_t(id), info);
    }
    QVariantList lastAssociations() const
    {
        return jsonParse(posts.last()).toMap().value(QStringLiteral("associations")).toList();
    }

    QList<QByteArray> posts;
    bool failPost = false;
};

TEST_F(CatalogImagingMappings, ImageAndDriverBuiltInImageAndLockedDevice)
{
    device(1, QStringLiteral("S1"), {QStringLiteral("aa"), QStringLiteral("bb"), QStringLiteral("aa")});
    device(2, QStringLiteral("S2"), {});
    device(3, QStringLiteral("S3"), {}, true);
    device(4, QString(), {}); // nothing to recognise it by
    hold(300, 4, 30);
    hold(301, 4, 31, {{QStringLiteral("subType"), 32}}); // a Windows driver
    CatalogTestAccess::imagingPaths(catalog).insert(300, QStringLiteral("/img/300"));
    CatalogTestAccess::imagingPaths(catalog).insert(301, QStringLiteral("/drv/301"));
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(1), 300);
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(1), 301);
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(2), 199);
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(3), 300);
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(4), 199);
    catalog.processWorklist();
    ASSERT_EQ(posts.size(), 1);
    const QVariantMap body = jsonParse(posts.last()).toMap();
    EXPECT_EQ(body.value(QStringLiteral("duduvorid")).toMap(),
              (QVariantMap{{QStringLiteral("host"), QString(prefs()->server)},
                           {QStringLiteral("port"), prefs()->primaryPort + 1}}));
    const QVariantList associations = lastAssociations();
    ASSERT_EQ(associations.size(), 2);
    const QVariantMap first = associations[0].toMap();
    EXPECT_EQ(first.value(QStringLiteral("client_id")).toULongLong(), 1u);
    EXPECT_EQ(first.value(QStringLiteral("image_path")).toString(), QStringLiteral("/img/300"));
    EXPECT_EQ(first.value(QStringLiteral("drivers")).toStringList(), QStringList{QStringLiteral("/drv/301")});
    // The fileset ID is the one of the device's revision met last.
    const uint last = CatalogTestAccess::imagingFilesetsByDevice(catalog).values(ucgid_t(1)).first() == 301 ? 30u : 31u;
    EXPECT_EQ(first.value(QStringLiteral("fs_id")).toUInt(), last);
    EXPECT_EQ(first.value(QStringLiteral("mac_addresses")).toStringList(),
              (QStringList{QStringLiteral("aa"), QStringLiteral("bb")}));
    const QVariantMap second = associations[1].toMap();
    EXPECT_EQ(second.value(QStringLiteral("image_path")).toString(), QStringLiteral("@"));
    EXPECT_FALSE(second.contains(QStringLiteral("fs_id")));
    EXPECT_FALSE(second.contains(QStringLiteral("drivers")));
}

TEST_F(CatalogImagingMappings, UnchangedMappingsArePostedOnceAFailedPostIsRepeated)
{
    device(1, QStringLiteral("S1"), {});
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(1), 198);
    catalog.processWorklist();
    catalog.processWorklist();
    EXPECT_EQ(posts.size(), 1);
    device(2, QStringLiteral("S2"), {});
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(2), 199);
    failPost = true;
    catalog.processWorklist();
    EXPECT_EQ(posts.size(), 2);
    failPost = false;
    catalog.processWorklist();
    EXPECT_EQ(posts.size(), 3);
    catalog.processWorklist();
    EXPECT_EQ(posts.size(), 3);
}

// Without an appliance every pass fails to post: each cause is said once, then summed.
TEST_F(CatalogImagingMappings, AFailingApplianceIsSaidOncePerCauseThenSummed)
{
    hxtest::LogFile log;
    QString cause = QStringLiteral("no appliance listens (%1)").arg(QCoreApplication::applicationPid());
    CatalogTestAccess::operationsForTests(catalog).postImagingMappings = [&](const QByteArray&) { return cause; };
    device(1, QStringLiteral("S1"), {});
    CatalogTestAccess::imagingFilesetsByDevice(catalog).insert(ucgid_t(1), 198);
    setUnitTestCurrentTime(1700000000);
    for (int pass = 0; pass < 5; ++pass)
        catalog.processWorklist();
    const QString failed = QStringLiteral("Could not update Imaging mapping on appliance");
    EXPECT_EQ(log.containing(failed).size(), 1) << log.messages().join('\n').toStdString();
    cause = QStringLiteral("the appliance refused (%1)").arg(QCoreApplication::applicationPid());
    catalog.processWorklist();
    EXPECT_EQ(log.containing(cause).size(), 1) << "another cause is said on its own";
    cause = QStringLiteral("no appliance listens (%1)").arg(QCoreApplication::applicationPid());
    setUnitTestCurrentTime(1700000061);
    catalog.processWorklist();
    const QStringList sums = log.containing(QStringLiteral("5 more times in the last 61 s: ") + failed);
    EXPECT_EQ(sums.size(), 1) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(sums.value(0).startsWith(QStringLiteral("FATAL"))) << "imaging does not work until someone acts";
    setUnitTestCurrentTime(0);
}

} // namespace
