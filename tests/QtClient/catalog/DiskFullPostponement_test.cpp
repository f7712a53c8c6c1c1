// A revision whose files found no room (a full disk, status 9) waits out its postponement and
// is then tried again: the full check between, with its consistency repair, keeps it and queues
// it to be done again rather than dropping it as a download that lost its action. Whole
// work-list passes with the fileset operations answering scripted codes and the clock set.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "support/CatalogTestAccess.h"
#include "support/LogFile.h"

#include "QtClient/status/StatusServer.h"

namespace {

using HX::ActionType;

class DiskFullPostponement : public hxtest::CatalogPassFixture {
protected:
    void fullCheck()
    {
        HX::StatusServer::instance()->setClientLock(false);
        catalog.checkAllFilesets(false);
        HX::StatusServer::instance()->setClientLock(true);
    }
};

TEST_F(DiskFullPostponement, TheFullCheckKeepsARevisionPostponedForAFullDiskAndQueuesItAgain)
{
    const struct {
        const char* name;
        int status; // before the step that found no room
        ActionType step;
        const char* op;
    } rows[] = {
        {"its files could not be placed", 3, ActionType::activateFiles, "activate"},
        {"its files could not be downloaded", 22, ActionType::downloadFiles, "files"},
    };
    constexpr uint kRevision = 601;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CatalogTestAccess::worklist(catalog).clear();
        CatalogTestAccess::inventory(catalog).clear();
        CatalogTestAccess::reactivationRequests(catalog).clear();
        answers.clear();
        setUnitTestCurrentTime(kNow);
        hold(kRevision, row.status);
        queue(row.step, kRevision);
        // A download comes with the activation after it, as the server's chain has them.
        if (row.step == ActionType::downloadFiles)
            queue(ActionType::activateFiles, kRevision, kNow + 1000);
        script(row.op, kRevision, 9);
        catalog.processWorklist();
        ASSERT_EQ(statusOf(kRevision), 9);
        const auto postponed = catalog.getAllActions(kRevision, row.step);
        ASSERT_EQ(postponed.size(), 1);
        EXPECT_EQ(postponed.first()->time, kNow + 1800);

        hxtest::LogFile log;
        fullCheck();
        EXPECT_TRUE(log.containing(QStringLiteral("but with no download action found")).isEmpty())
            << log.messages().join('\n').toStdString();
        EXPECT_TRUE(log.containing(QStringLiteral("but with no activation action found")).isEmpty());
        EXPECT_TRUE(CatalogTestAccess::inventory(catalog).contains(kRevision)) << "still held";
        const auto& requests = CatalogTestAccess::reactivationRequests(catalog);
        EXPECT_TRUE(std::any_of(requests.cbegin(), requests.cend(), [&](const auto& r) {
            return r.first == kRevision;
        })) << "queued to be done again";
    }
}

} // namespace
