// The Windows-profile form of the MDM report: the order of its profile pairs, when it is
// logged, and the retry state its reply handler keeps.
#include "support/DataRoot.h"
#include "support/LogFile.h"

#include "QtClient/catalog/Catalog.h"

#include "core/foundation/HXObjectType.h"
#include "support/CatalogTestAccess.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

using HX::FilesetContainer;

class WinMdmInformation : public ::testing::Test {
protected:
    void hold(uint revision, uint distance, uint association, uint xmlFile, quint32 subType = WINDOWS_PROFILE_FILESET)
    {
        auto r = QSharedPointer<FilesetContainer>::create(&catalog, revision, 1, revision, QStringLiteral("W%1").arg(revision),
                                                          QStringLiteral("1"), kFSActive, 0);
        r->containerProcessed = true;
        r->filesetProperties.insert(QStringLiteral("subType"), subType);
        r->distanceToTarget = distance;
        r->associationId = association;
        r->files.emplace(xmlFile, QSharedPointer<HX::File>::create(revision, xmlFile, 9, QStringLiteral("p.xml"), 0, 0, 0,
                                                                   0, 0, 0, 0, 0, 0, accessRecord{}, 0, QByteArray()));
        CatalogTestAccess::inventory(catalog).insert(revision, r);
    }
    static NetworkReply failed(int status, const QByteArray& retryAfter = {})
    {
        NetworkReply reply;
        reply.status = status;
        reply.errorString = QStringLiteral("failed");
        if (!retryAfter.isEmpty())
            reply.rawHeaders.append({"Retry-After", retryAfter});
        return reply;
    }
    QTimer* retryTimer() const
    {
        return catalog.findChild<QTimer*>(QStringLiteral("mdmInformationRetry"), Qt::FindDirectChildrenOnly);
    }

    hxtest::DataRoot dataRoot;
    HX::Catalog catalog{false};
};

TEST_F(WinMdmInformation, PairsGoFarthestFromTheTargetFirstThenByAssociation)
{
    hold(1, 0, 5, 11);
    hold(2, 3, 9, 12);
    hold(3, 3, 4, 13);
    hold(4, 1, 1, 14);
    hold(5, 9, 1, 15, PROFILE_FILESET); // a macOS profile: not part of it
    hxtest::LogFile log;
    catalog.updateWinMDMInformation(false);
    EXPECT_EQ(log.containing("Send [3, 13], [2, 12], [4, 14], [1, 11] profile(s) revision ids to MDM").size(), 1);

    // Accepted: the same report is logged again only when forced or dirty.
    const QVariantMap accepted{{QStringLiteral("profile_revision_ids"),
                                QVariantList{QVariantList{3u, 13u}, QVariantList{2u, 12u}, QVariantList{4u, 14u},
                                             QVariantList{1u, 11u}}}};
    NetworkReply ok;
    ok.body = "not read";
    catalog.slotSetWinMDMProfileListReceived(accepted, ok, false);
    EXPECT_TRUE(CatalogTestAccess::mdmInformationUpdated(catalog));
    catalog.updateWinMDMInformation(false);
    EXPECT_EQ(log.containing("profile(s) revision ids to MDM").size(), 1);
    catalog.updateWinMDMInformation(true);
    EXPECT_EQ(log.containing("profile(s) revision ids to MDM").size(), 2);
}

TEST_F(WinMdmInformation, FailedRepliesHoldReportsBackForTheirDelay)
{
    hold(1, 0, 5, 11);
    hxtest::LogFile log;
    catalog.slotSetWinMDMProfileListReceived({}, failed(503, "30"), true);
    EXPECT_EQ(log.containing("Error 503 while sending MDM Information; will retry sending list of profiles to be "
                             "installed via MDM in 30 seconds.")
                  .size(),
              1);
    QTimer* retry = retryTimer();
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->interval(), 30 * 1000);
    catalog.updateWinMDMInformation(false);
    EXPECT_EQ(log.containing("Waiting retry time to send profiles to MDM").size(), 1);
    retry->stop();
    QMetaObject::invokeMethod(retry, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(CatalogTestAccess::mdmProfileListPending(catalog));
    EXPECT_EQ(log.containing("Send [1, 11] profile(s) revision ids to MDM").size(), 1) << "reported again after a 503";

    catalog.slotSetWinMDMProfileListReceived({}, failed(500), false);
    EXPECT_EQ(log.containing("Error 500 while sending MDM Information; waiting 120 seconds before allowing sending mdm "
                             "info via MDM.")
                  .size(),
              1)
        << "the second failure in a row";
    retry = retryTimer();
    ASSERT_NE(retry, nullptr);
    retry->stop();
    QMetaObject::invokeMethod(retry, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(CatalogTestAccess::mdmProfileListPending(catalog));
    EXPECT_EQ(log.containing("profile(s) revision ids to MDM").size(), 1) << "only a 503 reports again by itself";
}

} // namespace
