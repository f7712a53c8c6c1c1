// One work-list pass as a whole: who may run (allowed client, shutdown), the order of the due
// actions, actions taken out by an earlier result, the catalog file written after each action
// (read back from disk), the completion of a work list, and the inventory-only client whose
// refused passive actions no longer rewrite the file every tick.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "support/LogFile.h"

#include "QtClient/fileset/AllUsers.h"
#include "QtClient/settings/PathTool.h"
#include "support/CatalogTestAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using HX::ActionType;

class CatalogPass : public hxtest::CatalogPassFixture {
protected:
    void TearDown() override
    {
        clearShutdownRequestedForTest();
        CatalogPassFixture::TearDown();
    }
    // The work list as the catalog file on disk holds it: (type, revision, due time).
    std::vector<std::tuple<ActionType, uint, std::int64_t>> savedWorklist() const
    {
        QFile file(HX::PathTool::catalogFilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        HX::Catalog reader{false};
        CatalogTestAccess::worklist(reader).clear();
        EXPECT_TRUE(reader.readCatalogFrom(file.readAll(), file.fileName()));
        std::vector<std::tuple<ActionType, uint, std::int64_t>> out;
        for (const auto& a : CatalogTestAccess::worklist(reader))
            out.emplace_back(a->type, a->filesetRevisionID, a->time);
        return out;
    }
    static std::int64_t timeIn(const std::vector<std::tuple<ActionType, uint, std::int64_t>>& saved, ActionType type,
                               uint revision)
    {
        for (const auto& [t, r, time] : saved) {
            if (t == type && r == revision)
                return time;
        }
        return -1;
    }
};

TEST_F(CatalogPass, ClientTheServerDoesNotAllowRunsNothing)
{
    hold(900, 22);
    queue(ActionType::downloadFiles, 900);
    catalog.serverConnection()->setLastAllowed(false);
    catalog.processWorklist();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
}

TEST_F(CatalogPass, ShutdownBeforeTheLoopSavesAndRunsNothingDuringItStopsAfterTheSavedAction)
{
    // Activations: a download's failure while the daemon stops is the stop's (see below).
    hold(901, 3);
    hold(902, 3);
    queue(ActionType::activateFiles, 901);
    queue(ActionType::activateFiles, 902);
    setShutdownRequested();
    catalog.processWorklist();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(savedWorklist().size(), 2u);

    clearShutdownRequestedForTest();
    CatalogTestAccess::operationsForTests(catalog).actionActivateFileset = [this](uint r, bool, uint) {
        calls.push_back(QString::number(r));
        setShutdownRequested();
        return static_cast<Code>(22);
    };
    catalog.processWorklist();
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("901")});
    // The failed action's postponement reached the file before the pass stopped.
    const auto saved = savedWorklist();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(timeIn(saved, ActionType::activateFiles, 901), kNow + 120);
}

TEST_F(CatalogPass, ADownloadCutShortByShutdownStaysDueWithoutAFailureStatus)
{
    // 30 is what a download returns once the shutdown flag ended it. Stored as a status it
    // would disable the fileset's download; postponed, the next start would wait for it.
    hold(909, 2);
    queue(ActionType::downloadFiles, 909);
    queue(ActionType::activateFiles, 909);
    CatalogTestAccess::operationsForTests(catalog).actionDownloadFilesetFiles = [this](uint r, uint) {
        calls.push_back(QString::number(r));
        setShutdownRequested();
        return static_cast<Code>(30);
    };
    catalog.processWorklist();
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("909")});
    EXPECT_EQ(statusOf(909), 2);
    const auto saved = savedWorklist();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(timeIn(saved, ActionType::downloadFiles, 909), kNow);
    EXPECT_EQ(timeIn(saved, ActionType::activateFiles, 909), kNow);

    // Without a shutdown, 30 is a failure like any other.
    clearShutdownRequestedForTest();
    CatalogTestAccess::operationsForTests(catalog).actionDownloadFilesetFiles = [](uint, uint) { return static_cast<Code>(30); };
    catalog.processWorklist();
    EXPECT_EQ(statusOf(909), 30);
    EXPECT_EQ(timeIn(savedWorklist(), ActionType::downloadFiles, 909), kNow + 120);
}

// The request a stop cuts fails as any cut request does: its network error (or "could not
// obtain") comes back from the download while the daemon is stopping. That is the stop's doing,
// for the revision's own download and for a dependency's alike: no status is stored for either,
// nothing is postponed, and the action is due again at the next start.
TEST_F(CatalogPass, ADownloadFailureWhileStoppingIsTheStopsForTheRevisionAndItsDependencies)
{
    struct Case {
        const char* name;
        int failure;
        bool dependency;
    };
    for (const Case& c : {Case{"network error", -7, false}, Case{"network error, dependency", -7, true},
                          Case{"manifest network error", -32, false}, Case{"could not obtain", 13, true}}) {
        SCOPED_TRACE(c.name);
        clearShutdownRequestedForTest();
        CatalogTestAccess::worklist(catalog).clear();
        calls.clear();
        hold(911, 2);
        hold(912, 1);
        queue(ActionType::downloadFiles, 911, kNow, c.dependency ? QList<HX::ActionDependency>{dep(912)}
                                                                : QList<HX::ActionDependency>{});
        const uint failing = c.dependency ? 912 : 911;
        CatalogTestAccess::operationsForTests(catalog).actionDownloadFilesetFiles = [&](uint r, uint) {
            calls.push_back(QString::number(r));
            if (r != failing)
                return HX::kWorkSuccess;
            setShutdownRequested();
            return static_cast<Code>(c.failure);
        };
        catalog.processWorklist();
        EXPECT_EQ(calls.back(), QString::number(failing));
        EXPECT_EQ(statusOf(911), 2) << "the revision keeps the status it had";
        EXPECT_EQ(statusOf(912), 1) << "the dependency keeps the status it had";
        EXPECT_EQ(timeIn(savedWorklist(), ActionType::downloadFiles, 911), kNow) << "due again, not postponed";
    }
    clearShutdownRequestedForTest();
}

TEST_F(CatalogPass, AnActivationWhoseScriptTheShutdownStoppedRunsAgainFromTheStatusItHad)
{
    // The activation had set the revision active before its postflight script was stopped: the
    // revision goes back to downloaded, so that the next start activates it again.
    const auto held = hold(910, 3);
    queue(ActionType::activateFiles, 910);
    CatalogTestAccess::operationsForTests(catalog).actionActivateFileset = [this, held](uint r, bool, uint) {
        calls.push_back(QString::number(r));
        held->setStatus(kFSActive, 0);
        held->filesActive = true;
        setShutdownRequested();
        return static_cast<Code>(30);
    };
    catalog.processWorklist();
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("910")});
    EXPECT_EQ(statusOf(910), 3);
    EXPECT_FALSE(held->filesActive);
    EXPECT_EQ(timeIn(savedWorklist(), ActionType::activateFiles, 910), kNow) << "still due";
}

TEST_F(CatalogPass, DueActionsRunInWorkListOrderWhateverTheirPlaceInTheList)
{
    hold(903, 22);
    hold(904, 4);
    queue(ActionType::downloadFiles, 903);
    queue(ActionType::updateFilesetDependencies, 904, kNow, {dep(905)});
    queue(ActionType::checkRequirements, 906, kNow - 10);
    queue(ActionType::activateFiles, 907, kNow + 5); // not due
    catalog.processWorklist();
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("container 906"), QStringLiteral("container 905"),
                                           QStringLiteral("files 905"), QStringLiteral("activate 905"),
                                           QStringLiteral("files 903")}));
    ASSERT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
    EXPECT_EQ(CatalogTestAccess::worklist(catalog).first()->filesetRevisionID, 907u);
}

TEST_F(CatalogPass, ActionTakenOutByAnEarlierResultIsNotRun)
{
    hold(908, 1024, 50);
    queue(ActionType::checkRequirements, 908, kNow, {}, 50);
    queue(ActionType::downloadFiles, 908, kNow, {}, 50);
    script("container", 908, 97);
    catalog.processWorklist();
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("container 908")});
    EXPECT_TRUE(CatalogTestAccess::worklist(catalog).isEmpty());
}

TEST_F(CatalogPass, CatalogFileIsWrittenAfterEveryActionThatRan)
{
    hold(910, 22);
    hold(911, 22);
    queue(ActionType::downloadFiles, 910);
    queue(ActionType::downloadFiles, 911);
    queue(ActionType::activateFiles, 912, kNow + 50);
    std::vector<std::vector<std::tuple<ActionType, uint, std::int64_t>>> seen;
    CatalogTestAccess::operationsForTests(catalog).actionDownloadFilesetFiles = [&](uint r, uint) {
        // What the file held when this action started.
        seen.push_back(QFileInfo::exists(HX::PathTool::catalogFilePath()) ? savedWorklist()
                                                                          : decltype(seen)::value_type());
        return static_cast<Code>(r == 910 ? 9 : 0);
    };
    catalog.processWorklist();
    ASSERT_EQ(seen.size(), 2u);
    // Before the second download the first one's postponement was already on disk.
    ASSERT_EQ(seen[1].size(), 3u);
    EXPECT_EQ(timeIn(seen[1], ActionType::downloadFiles, 910), kNow + 1800);
    EXPECT_EQ(timeIn(seen[1], ActionType::downloadFiles, 911), kNow);
    // After the pass the second one is gone from the file too.
    const auto saved = savedWorklist();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(timeIn(saved, ActionType::downloadFiles, 910), kNow + 1800);
    EXPECT_EQ(timeIn(saved, ActionType::activateFiles, 912), kNow + 50);
}

TEST_F(CatalogPass, InventoryOnlyRefusalOfPassiveActionsDoesNotRewriteTheFile)
{
    prefs()->managementMode = HXIClient::EManagement_mode::InventoryOnly;
    hold(913, 4);
    queue(ActionType::makeFilesPassive, 913);
    QFile::remove(HX::PathTool::catalogFilePath());
    catalog.processWorklist();
    catalog.processWorklist();
    EXPECT_EQ(CatalogTestAccess::worklist(catalog).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(HX::PathTool::catalogFilePath()));
    // A refused download does change something (its status and due time) and is saved.
    hold(914, 22);
    queue(ActionType::downloadFiles, 914);
    catalog.processWorklist();
    EXPECT_TRUE(QFileInfo::exists(HX::PathTool::catalogFilePath()));
    EXPECT_EQ(statusOf(914), 23);
}

TEST_F(CatalogPass, EmptyingTheWorkListCompletesTheInstallationOnce)
{
    const QString allUsers = HX::HXSingleton<HX::AllUsers>::instance()->allUsersDir();
    ASSERT_TRUE(QDir().mkpath(allUsers));
    hxtest::LogFile log;
    catalog.processWorklist(); // empty from the start
    EXPECT_TRUE(QFileInfo::exists(allUsers));
    hold(915, 22);
    queue(ActionType::downloadFiles, 915);
    catalog.processWorklist();
    EXPECT_FALSE(QFileInfo::exists(allUsers));
    EXPECT_EQ(log.containing(QStringLiteral("Installation(s) Completed.")).size(), 1);
}

TEST_F(CatalogPass, WaitingRestartActivationsAreMovedTogetherAfterThePass)
{
    hold(916, 3);
    hold(917, 3);
    accounts.addLogin("bob", "console");
    queue(ActionType::activateFiles, 916);
    queue(ActionType::activateFiles, 917, kNow - 30);
    script("activate", 916, -51);
    script("activate", 917, -51);
    catalog.processWorklist();
    for (const auto& a : CatalogTestAccess::worklist(catalog))
        EXPECT_EQ(a->time, kNow + 10);
    for (const auto& saved : savedWorklist())
        EXPECT_EQ(std::get<2>(saved), kNow + 10);
}

} // namespace
