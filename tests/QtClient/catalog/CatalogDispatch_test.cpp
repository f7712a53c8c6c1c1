// Running one action: the gates (due time, timeslot, inventory-only client), the handlers'
// order of work on dependencies and on the revision itself, the codes they make of the
// operations' answers, and the status predicates they decide by.
#include "tests/QtClient/catalog/CatalogPassFixture.h"

#include "support/FakePlatformServices.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/HXObjectType.h"
#include "support/CatalogTestAccess.h"

namespace {

using HX::ActionType;

// Hands single actions to the catalog and compares three things: the code returned, the operations
// called and the status the revisions end up with. A test first puts revisions with a chosen
// status into the inventory, then queues an action and, where needed, scripts the answer of an
// operation for one revision. Operations without a scripted answer succeed. Recorded calls and
// scripted answers last for the whole test, so a test that runs several actions clears them in
// between wherever old entries would blur the result.
class CatalogDispatch : public hxtest::CatalogPassFixture {
protected:
    // Calls the dispatcher directly instead of making a work-list pass, so the raw code is visible
    // and the same action can be run again at once.
    Code run(const std::shared_ptr<HX::ActionContainer>& action) { return catalog.processAction(action); }
    // Matches the whole text, operation and revision, but says nothing about order or repetition;
    // tests that care about those compare the complete call list.
    bool called(const QString& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

TEST_F(CatalogDispatch, ActionNotDueOrOutsideItsTimeslotIsHeldBackExceptPassiveAndLaterTypes)
{
    hold(700, 3);
    EXPECT_EQ(run(queue(ActionType::activateFiles, 700, kNow + 1)), HX::kWorkNotDue);
    EXPECT_TRUE(calls.empty());
    // Due exactly at kNow, so the time gate lets it through and the closed timeslot alone holds it
    // back.
    EXPECT_EQ(run(queue(ActionType::activateFiles, 700, kNow, {}, 0, "closed")), HX::kWorkNotDue);
    EXPECT_TRUE(calls.empty());
    hold(701, 4);
    EXPECT_EQ(run(queue(ActionType::makeFilesPassive, 701, kNow, {}, 0, "closed")), HX::kWorkSuccess);
    EXPECT_TRUE(called(QStringLiteral("passive 701")));
}

TEST_F(CatalogDispatch, InventoryOnlyClientRefusesHeldNonCriticalRevisionsOnly)
{
    prefs()->managementMode = HXIClient::EManagement_mode::InventoryOnly;
    // A download may start from status 22, as the predicate table below shows, so the refusal
    // comes from the management mode and not from the status.
    hold(702, 22);
    EXPECT_EQ(run(queue(ActionType::downloadFiles, 702)), HX::kWorkInventoryOnly);
    hold(703, 22, 0, {{QStringLiteral("isCritical"), true}});
    EXPECT_EQ(run(queue(ActionType::downloadFiles, 703)), HX::kWorkSuccess);
    // Not held yet: the requirements check runs and fetches the container.
    EXPECT_EQ(run(queue(ActionType::checkRequirements, 704)), HX::kWorkSuccess);
    EXPECT_TRUE(called(QStringLiteral("container 704")));
}

TEST_F(CatalogDispatch, DownloadOfAnActiveRevisionWithoutUpdateIsDoneWithoutDownloading)
{
    const auto held = hold(705, 4);
    EXPECT_EQ(run(queue(ActionType::downloadFiles, 705)), HX::kWorkSuccess);
    EXPECT_TRUE(calls.empty());
    // The held object is the one in the inventory, so changing the flag here is seen by the next
    // run.
    held->updateAvailable = true;
    // With an update waiting it is neither skippable nor downloadable: later.
    EXPECT_EQ(run(queue(ActionType::downloadFiles, 705)), HX::kWorkNotDue);
}

TEST_F(CatalogDispatch, DownloadFailureOfADependencyEndsTheLoopAndMarksTheRevision130)
{
    const auto held = hold(706, 22);
    hold(707, 22);
    hold(708, 22);
    const auto action = queue(ActionType::downloadFiles, 706, kNow, {dep(707), dep(708)});
    // The dependency keeps the operation's own code, 8, while the revision that needs it gets 130,
    // which tells a failed dependency from a failure of the revision's own files.
    script("files", 707, 8);
    EXPECT_EQ(run(action), 130);
    EXPECT_EQ(statusOf(707), 8);
    EXPECT_FALSE(called(QStringLiteral("files 708")));
    EXPECT_FALSE(called(QStringLiteral("files 706")));
    EXPECT_EQ(static_cast<int>(held->status), 130);
    // Both stay listed, the failed one and the one not reached, so a later attempt still finds
    // them; after a success the list is emptied instead.
    EXPECT_EQ(action->dependencies.size(), 2);
}

TEST_F(CatalogDispatch, DownloadedDependenciesAreMarkedAndTheListEmptied)
{
    const auto held = hold(709, 22);
    hold(710, 22);
    const auto action = queue(ActionType::downloadFiles, 709, kNow, {dep(710)});
    EXPECT_EQ(run(action), HX::kWorkSuccess);
    // Status 3 is one that activation can start from and that a further download can skip.
    EXPECT_EQ(statusOf(710), 3);
    EXPECT_EQ(static_cast<int>(held->status), 3);
    EXPECT_TRUE(action->dependencies.isEmpty());
}

TEST_F(CatalogDispatch, SkippedRevisionStillActivatesItsDependenciesThenAnswersSkipped)
{
    // Status 210 keeps the revision itself from being activated, but its dependencies are handled
    // first, so 712 is activated and no call for 711 follows.
    hold(711, 210);
    hold(712, 3);
    EXPECT_EQ(run(queue(ActionType::activateFiles, 711, kNow, {dep(712)})), HX::kWorkSkipped);
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("activate 712")});
}

TEST_F(CatalogDispatch, DependencyWaitingForLogoutMakesTheRevision135AndLeavesTheDependencyStatus)
{
    hold(713, 3);
    hold(714, 3);
    // A wait for logout is not a failure: the revision gets 135 and the dependency keeps 3, so it
    // can be activated later. An ordinary failure such as 8 is written to the dependency and gives
    // the revision 131.
    script("activate", 714, -51);
    EXPECT_EQ(run(queue(ActionType::activateFiles, 713, kNow, {dep(714)})), 135);
    EXPECT_EQ(statusOf(713), 135);
    EXPECT_EQ(statusOf(714), 3);
    script("activate", 714, 8);
    // The revision enters this run with the 135 left by the first one, and its dependency is tried
    // again all the same.
    EXPECT_EQ(run(queue(ActionType::activateFiles, 713, kNow, {dep(714)})), 131);
    EXPECT_EQ(statusOf(714), 8);
    EXPECT_EQ(statusOf(713), 131);
}

TEST_F(CatalogDispatch, LaterActivationAttemptStartsAtTheFirstDependencyNotDone)
{
    hold(715, 3);
    hold(716, 3);
    hold(717, 3);
    const auto action = queue(ActionType::activateFiles, 715, kNow, {dep(716), dep(717)});
    script("activate", 717, HX::kWorkNotDue);
    EXPECT_EQ(run(action), HX::kWorkNotDue);
    // 716 was activated and taken off the list, which is how the action remembers its progress
    // between attempts.
    ASSERT_EQ(action->dependencies.size(), 1);
    EXPECT_EQ(action->dependencies.first().filesetRevisionID, 717u);
    calls.clear();
    // Dropping the scripted answer lets 717 succeed this time.
    answers.clear();
    EXPECT_EQ(run(action), HX::kWorkSuccess);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("activate 717"), QStringLiteral("activate 715")}));
    // Activating a dependency records who needs it. The passive and delete handlers read this set
    // to decide whether a dependency may go.
    EXPECT_EQ(CatalogTestAccess::inventory(catalog).value(716)->_dependentRevisions, (std::unordered_set<uint>{715}));
}

TEST_F(CatalogDispatch, SharedDependencyIsNeitherMadePassiveNorDeletedWhileAnotherRevisionNeedsIt)
{
    for (ActionType type : {ActionType::makeFilesPassive, ActionType::deleteFiles}) {
        calls.clear();
        // The revisions are held afresh for each type, because the first round changes the
        // dependents that the second one starts from.
        hold(718, 4);
        const auto shared = hold(719, 4);
        // 718 is taken out of both sets. That leaves 799 for 719, which therefore stays, and
        // nobody for 720, which is handled before 718 itself.
        shared->_dependentRevisions = {718, 799};
        hold(720, 4)->_dependentRevisions = {718};
        EXPECT_EQ(run(queue(type, 718, kNow, {dep(719), dep(720)})), HX::kWorkSuccess);
        const char* op = type == ActionType::makeFilesPassive ? "passive" : "delete";
        EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("%1 720").arg(QLatin1String(op)),
                                                QStringLiteral("%1 718").arg(QLatin1String(op))}));
        EXPECT_EQ(shared->_dependentRevisions, (std::unordered_set<uint>{799}));
    }
}

TEST_F(CatalogDispatch, PassiveAndDeleteWaitWhileAnActionIsDelayedByARelay)
{
    hold(721, 4);
    // The delayed action belongs to another revision and is not even due; its mark in the work
    // list is enough to hold back both types.
    queue(ActionType::downloadFiles, 722, kNow + 30)->delayed = true;
    EXPECT_EQ(run(queue(ActionType::makeFilesPassive, 721)), HX::kWorkNotDue);
    EXPECT_EQ(run(queue(ActionType::deleteFiles, 721)), HX::kWorkNotDue);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CatalogDispatch, LowerRankedRevisionWithHigherRankedDependentsStaysActive)
{
    hold(723, 4)->_dependentRevisions = {724};
    // 723 has rank 1 and the revision depending on it has rank 5, so it is kept active. The answer
    // is still success, which means the action counts as done although no operation was called.
    CatalogTestAccess::revisionRanks(catalog)[723] = 1;
    CatalogTestAccess::revisionRanks(catalog)[724] = 5;
    EXPECT_EQ(run(queue(ActionType::makeFilesPassive, 723)), HX::kWorkSuccess);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CatalogDispatch, RequirementCheckOverridesForLegacyUpdatesAndUnenrolledMDMUpdates)
{
    struct Case {
        QVariantMap properties;
        bool enrolled;
        int code;
        int status;
    };
    // Where the check refuses, the code also becomes the status. Where it passes, the code is 0
    // and the status stays 1024. The two rows with subType 40 differ in enrollment alone.
    const Case cases[] = {
        {{{QStringLiteral("softwareUpdateID"), QStringLiteral("X1")}}, false, 220, 220},
        {{{QStringLiteral("subType"), 40}}, false, 113, 113},
        {{{QStringLiteral("subType"), 40}}, true, 0, 1024},
        {{}, false, 0, 1024},
    };
    for (const Case& c : cases) {
        CatalogTestAccess::inventory(catalog).clear();
        enrolled = c.enrolled;
        hold(725, 1024, 0, c.properties);
        EXPECT_EQ(run(queue(ActionType::checkRequirements, 725)), c.code);
        EXPECT_EQ(statusOf(725), c.status);
    }
}

TEST_F(CatalogDispatch, FirstFailingRequirementDependencyMarksTheRestWithoutTryingThem)
{
    const auto first = hold(726, 1024);
    const auto second = hold(727, 1024);
    // Planted so that its removal can be seen at the end: a dependency marked without being tried
    // loses its script status too.
    CatalogTestAccess::scriptStatus(catalog)[727].append(gpb_client::FilesetScriptStatus());
    script("container", 726, 95);
    EXPECT_EQ(run(queue(ActionType::checkRequirements, 728, kNow, {dep(726), dep(727)})), 130);
    // The failed one leaves the inventory for the list of requirement failures.
    EXPECT_FALSE(CatalogTestAccess::inventory(catalog).contains(726));
    EXPECT_TRUE(CatalogTestAccess::filesetsWithRequirementFailure(catalog).contains(726));
    // 727 gets the general dependency code 130, not the 95 that 726 answered.
    EXPECT_EQ(static_cast<int>(second->status), 130);
    EXPECT_FALSE(called(QStringLiteral("container 727")));
    EXPECT_FALSE(called(QStringLiteral("container 728")));
    EXPECT_FALSE(CatalogTestAccess::scriptStatus(catalog).contains(727));
}

TEST_F(CatalogDispatch, UpdateRenewsHeldDependenciesAndInstallsNewOnes)
{
    hold(730, 4);
    hold(731, 4);
    const auto action = queue(ActionType::updateFileset, 730, kNow, {dep(731), dep(732)});
    action->force = true;
    EXPECT_EQ(run(action), HX::kWorkSuccess);
    // Both containers are fetched before any files are touched. A held dependency is then merged,
    // one not held yet is downloaded and activated, and the revision's own merge comes last.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("newContainer 731"), QStringLiteral("container 732"),
                                           QStringLiteral("merge 731"), QStringLiteral("files 732"),
                                           QStringLiteral("activate 732"), QStringLiteral("merge 730")}));
    calls.clear();
    // The dependency list outlives the successful run, so 732 is reached again, and its wait for
    // logout turns into 135 just as in an activation.
    script("activate", 732, -51);
    EXPECT_EQ(run(action), 135);
    // Without force the update still answers success but leaves the revision's own files unmerged.
    action->force = false;
    answers.clear();
    calls.clear();
    EXPECT_EQ(run(action), HX::kWorkSuccess);
    EXPECT_FALSE(called(QStringLiteral("merge 730")));
}

TEST_F(CatalogDispatch, StatusPredicates)
{
    struct Case {
        int status;
        bool download, activate, ignoreActivation, ignoreDownload;
    };
    // The four answers are not opposites of each other: status 6 can neither be downloaded nor
    // activated, yet neither action may be ignored, while 3 is ready to activate and has nothing
    // more to download.
    const Case cases[] = {
        {22, true, true, false, false},   {2, true, false, false, false},    {3, false, true, false, true},
        {4, false, false, true, true},    {7, false, false, true, true},     {6, false, false, false, false},
        {-51, false, true, false, false}, {2048, false, false, true, true},  {1024, true, false, false, false},
        {-149, true, false, false, false}, {3601, false, true, false, false},
        // A full disk is tried again, download or placement, once its postponement has passed.
        {9, true, true, false, false},    {13, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const auto held = hold(740, c.status);
        EXPECT_EQ(HX::canDownload(held), c.download);
        EXPECT_EQ(HX::canActivate(held, true), c.activate);
        EXPECT_EQ(HX::canIgnoreActivationAction(held, 0, true), c.ignoreActivation);
        EXPECT_EQ(HX::canIgnoreDownloadAction(held, 0), c.ignoreDownload);
        // Another version is never already satisfied.
        EXPECT_FALSE(HX::canIgnoreActivationAction(held, 9, true));
        CatalogTestAccess::inventory(catalog).clear();
    }
    // An active revision with an update waiting is to be activated again.
    const auto active = hold(741, 4);
    // Without the flag, the row for status 4 gives the reverse of both answers checked here.
    active->updateAvailable = true;
    EXPECT_TRUE(HX::canActivate(active, true));
    EXPECT_FALSE(HX::canIgnoreActivationAction(active, 0, true));
    // Store apps: licensed ones count as installed only on an enrolled Mac; books never.
    const auto app = hold(742, 109, 0, {{QStringLiteral("iosApplicationType"), 3}});
    EXPECT_FALSE(HX::canIgnoreActivationAction(app, 0, true));
    enrolled = true;
    EXPECT_TRUE(HX::canIgnoreActivationAction(app, 0, true));
}

} // namespace

namespace {

// A profile counts as the MDM server's when either scope's install type says so; a passive
// action on one then makes the MDM information dirty.
TEST_F(CatalogDispatch, ProfilesInstalledThroughMdmMakeTheMdmInformationDirty)
{
    hxtest::FakePlatformServices platform;
    platform.setConsoleUserName(QStringLiteral("ada"));
    // The subtype makes the fileset a profile, and the profile id ties it to the install-type
    // records, so the id must be the same one the rows below pass to setProfileInstallType.
    const auto profile = [this](uint revision) {
        const auto held = hold(revision, 4, 0, {{QStringLiteral("subType"), int(PROFILE_FILESET)}});
        hx_rest_server::ProfileAttributes settings;
        settings.set_system(true);
        settings.set_profile_id("com.example.wifi");
        FilesetPropertyTools::setProfileSettings(settings, held->filesetProperties);
        return held;
    };
    profile(750);
    hold(751, 4);
    struct Case {
        const char* what;
        bool enrolled;
        // A recorded 1 means the profiles command and 2 means the MDM server. Having no record is
        // a third state, decided by enrollment.
        int systemType; // 0: no record
        int userType;
        bool mdm;
    };
    const Case cases[] = {
        {"not enrolled: the profiles command's", false, 0, 0, false},
        {"enrolled, no record: the MDM server's", true, 0, 0, true},
        {"recorded as the profiles command's in both scopes", true, 1, 1, false},
        {"the system scope's record alone leaves the user's to MDM", true, 1, 0, true},
        {"the user scope's record is MDM", true, 1, 2, true},
    };
    for (const Case& c : cases) {
        // Records would otherwise carry over from row to row, and the rows that expect none in a
        // scope would read the previous row's.
        CatalogTestAccess::settings(catalog)->remove(HX::kProfilesInstallType);
        enrolled = c.enrolled;
        // The second argument is the scope, 1 for the system and 2 for the user. On an enrolled
        // Mac, 1 in both scopes gives false, but 1 for the system with no user record gives true,
        // since the scope without a record falls to MDM.
        if (c.systemType)
            catalog.setProfileInstallType("com.example.wifi", 1, c.systemType);
        if (c.userType)
            catalog.setProfileInstallType("com.example.wifi", 2, c.userType);
        EXPECT_EQ(HX::isMDMProfileFileset(CatalogTestAccess::inventory(catalog), 750), c.mdm) << c.what;
        // Cleared before each run, so that a true left by an earlier one cannot pass for the
        // result of this one.
        CatalogTestAccess::mdmInfoDirty(catalog) = false;
        EXPECT_EQ(run(queue(ActionType::makeFilesPassive, 750)), HX::kWorkSuccess);
        EXPECT_EQ(CatalogTestAccess::mdmInfoDirty(catalog), c.mdm) << c.what;
        // Through a dependency too.
        CatalogTestAccess::mdmInfoDirty(catalog) = false;
        // 751 is no profile itself, so the flag can turn true here only because of its dependency
        // 750.
        run(queue(ActionType::makeFilesPassive, 751, kNow, {dep(750)}));
        EXPECT_EQ(CatalogTestAccess::mdmInfoDirty(catalog), c.mdm) << c.what << " (dependency)";
        CatalogTestAccess::worklist(catalog).clear();
    }
    // Enrollment is switched on so that it cannot be the reason for the two negative answers; a
    // revision missing from the inventory simply yields false.
    enrolled = true;
    EXPECT_FALSE(HX::isMDMProfileFileset(CatalogTestAccess::inventory(catalog), 751)) << "not a profile";
    EXPECT_FALSE(HX::isMDMProfileFileset(CatalogTestAccess::inventory(catalog), 999)) << "not held";
}

} // namespace
