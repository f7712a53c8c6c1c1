/*
 * Hands out references to a catalog's internal fields, so that a test can plant a state, run the
 * catalog's own code and then look at the result. Each field has two overloads, picked by whether
 * the catalog passed in is const: one to write through and one to read. Some fields sit directly
 * on the catalog, the others in state objects such as fileState(), rebootPlan() or manifestPlan(),
 * which the accessors go through. The class holds nothing itself, so a reference is good only
 * while the catalog and the field live.
 */
#pragma once
// The one way tests, benchmarks and the fuzz target reach the catalog's private data: each
// accessor is named after the member it returns (without its underscore).

#include "QtClient/catalog/CatalogState.h"

// Private access is granted to a class by its full name, and this one is in the global namespace:
// moved into hxtest it would be another class, which a friend declaration for this one does not
// cover. The return types are deduced, so the bodies must stay in the header, where callers can
// see them before use.
class CatalogTestAccess {
public:
    // auto& yields the field itself, not a copy, so an assignment to the call's result changes the
    // catalog. The caller has to keep the reference too: auto e = catalogReadError(c) makes a
    // copy, auto& e does not.
    static auto& catalogReadError(HX::Catalog& c) { return c.fileState().catalogReadError; }
    // Chosen for a const catalog, or for a writable one passed through std::as_const. Reading this
    // way cannot change the field by accident: with a QHash or std::map, operator[] on a writable
    // reference inserts an entry for a missing key.
    static const auto& catalogReadError(const HX::Catalog& c) { return c.fileState().catalogReadError; }
    static auto& modelNumber(HX::Catalog& c) { return c.fileState().modelNumber; }
    static const auto& modelNumber(const HX::Catalog& c) { return c.fileState().modelNumber; }
    static auto& userID(HX::Catalog& c) { return c.fileState().userID; }
    static const auto& userID(const HX::Catalog& c) { return c.fileState().userID; }
    // Kept on the catalog itself, hence the underscore in the member's name and no state object in
    // between.
    static auto& connected(HX::Catalog& c) { return c._connected; }
    static const auto& connected(const HX::Catalog& c) { return c._connected; }
    static auto& reservedHeaderWord(HX::Catalog& c) { return c.fileState().reservedHeaderWord; }
    static const auto& reservedHeaderWord(const HX::Catalog& c) { return c.fileState().reservedHeaderWord; }
    static auto& startTime(HX::Catalog& c) { return c._startTime; }
    static const auto& startTime(const HX::Catalog& c) { return c._startTime; }
    // Writes to the reboot plan touch one field at a time. Setting this flag leaves loggedOutTime
    // as it was, so a test that needs both must set both.
    static auto& hasLoggedOut(HX::Catalog& c) { return c.rebootPlan().hasLoggedOut; }
    static const auto& hasLoggedOut(const HX::Catalog& c) { return c.rebootPlan().hasLoggedOut; }
    static auto& rebootInstallStartedByUser(HX::Catalog& c) { return c.rebootPlan().rebootInstallStartedByUser; }
    static const auto& rebootInstallStartedByUser(const HX::Catalog& c) { return c.rebootPlan().rebootInstallStartedByUser; }
    static auto& rebootingFilesets(HX::Catalog& c) { return c.rebootPlan().rebootingFilesets; }
    static const auto& rebootingFilesets(const HX::Catalog& c) { return c.rebootPlan().rebootingFilesets; }
    static auto& upgradeReboot(HX::Catalog& c) { return c.rebootPlan().upgradeReboot; }
    static const auto& upgradeReboot(const HX::Catalog& c) { return c.rebootPlan().upgradeReboot; }
    static auto& rebootFilesetActivated(HX::Catalog& c) { return c.rebootPlan().rebootFilesetActivated; }
    static const auto& rebootFilesetActivated(const HX::Catalog& c) { return c.rebootPlan().rebootFilesetActivated; }
    static auto& loggedOutTime(HX::Catalog& c) { return c.rebootPlan().loggedOutTime; }
    static const auto& loggedOutTime(const HX::Catalog& c) { return c.rebootPlan().loggedOutTime; }
    // For example, rebootRequestCount(c) = 3 stores 3 in the plan, but lastRebootRequestTime keeps
    // its old value until it is set through its own accessor.
    static auto& rebootRequestCount(HX::Catalog& c) { return c.rebootPlan().rebootRequestCount; }
    static const auto& rebootRequestCount(const HX::Catalog& c) { return c.rebootPlan().rebootRequestCount; }
    static auto& lastRebootRequestTime(HX::Catalog& c) { return c.rebootPlan().lastRebootRequestTime; }
    static const auto& lastRebootRequestTime(const HX::Catalog& c) { return c.rebootPlan().lastRebootRequestTime; }
    // Comes from the work list, although its neighbours here belong to the reboot plan; the order
    // of accessors in this class says nothing about which state object holds a field.
    static auto& actionsTriedThisPass(HX::Catalog& c) { return c.workList().actionsTriedThisPass; }
    static const auto& actionsTriedThisPass(const HX::Catalog& c) { return c.workList().actionsTriedThisPass; }
    static auto& rebootNeedsAuthRestart(HX::Catalog& c) { return c.rebootPlan().rebootNeedsAuthRestart; }
    static const auto& rebootNeedsAuthRestart(const HX::Catalog& c) { return c.rebootPlan().rebootNeedsAuthRestart; }
    // Not the same field as mdmInformationUpdated further down: both are in licences(), and
    // setting one here does not set the other.
    static auto& mdmInfoDirty(HX::Catalog& c) { return c.licences().mdmInfoDirty; }
    static const auto& mdmInfoDirty(const HX::Catalog& c) { return c.licences().mdmInfoDirty; }
    static auto& filesetSetChanged(HX::Catalog& c) { return c.manifestPlan().filesetSetChanged; }
    static const auto& filesetSetChanged(const HX::Catalog& c) { return c.manifestPlan().filesetSetChanged; }
    static auto& fullStatusNeeded(HX::Catalog& c) { return c.workList().fullStatusNeeded; }
    static const auto& fullStatusNeeded(const HX::Catalog& c) { return c.workList().fullStatusNeeded; }
    static auto& manifestPaths(HX::Catalog& c) { return c.manifestPlan().manifestPaths; }
    static const auto& manifestPaths(const HX::Catalog& c) { return c.manifestPlan().manifestPaths; }
    // This and deferredInventory are two separate members of the catalog, so clearing or filling
    // one leaves the other alone.
    static auto& inventory(HX::Catalog& c) { return c._inventory; }
    static const auto& inventory(const HX::Catalog& c) { return c._inventory; }
    static auto& excludedFilesets(HX::Catalog& c) { return c.manifestPlan().excludedFilesets; }
    static const auto& excludedFilesets(const HX::Catalog& c) { return c.manifestPlan().excludedFilesets; }
    // Read from the catalog itself, whereas excludedFilesets is part of the manifest plan. Code
    // that replaces the plan object alone would not touch this one.
    static auto& filesetsWithRequirementFailure(HX::Catalog& c) { return c._filesetsWithRequirementFailure; }
    static const auto& filesetsWithRequirementFailure(const HX::Catalog& c) { return c._filesetsWithRequirementFailure; }
    static auto& deferredInventory(HX::Catalog& c) { return c._deferredInventory; }
    static const auto& deferredInventory(const HX::Catalog& c) { return c._deferredInventory; }
    static auto& SUFilesets(HX::Catalog& c) { return c.manifestPlan().SUFilesets; }
    static const auto& SUFilesets(const HX::Catalog& c) { return c.manifestPlan().SUFilesets; }
    // Two names differ only by a capital here: workList() gives the catalog's state object, and
    // worklist is the field inside it. The accessor returns the field.
    static auto& worklist(HX::Catalog& c) { return c.workList().worklist; }
    static const auto& worklist(const HX::Catalog& c) { return c.workList().worklist; }
    static auto& reactivationRequests(HX::Catalog& c) { return c.workList().reactivationRequests; }
    static const auto& reactivationRequests(const HX::Catalog& c) { return c.workList().reactivationRequests; }
    static auto& lastTickleTime(HX::Catalog& c) { return c.portalOffer().lastTickleTime; }
    static const auto& lastTickleTime(const HX::Catalog& c) { return c.portalOffer().lastTickleTime; }
    // The two totals and the two done counts are independent fields. Setting totalDownloads to 5
    // leaves downloadsDone alone, so a test of progress, say 2 of 5, has to write both.
    static auto& totalDownloads(HX::Catalog& c) { return c.workList().totalDownloads; }
    static const auto& totalDownloads(const HX::Catalog& c) { return c.workList().totalDownloads; }
    static auto& totalActivations(HX::Catalog& c) { return c.workList().totalActivations; }
    static const auto& totalActivations(const HX::Catalog& c) { return c.workList().totalActivations; }
    static auto& downloadsDone(HX::Catalog& c) { return c.workList().downloadsDone; }
    static const auto& downloadsDone(const HX::Catalog& c) { return c.workList().downloadsDone; }
    static auto& activationsDone(HX::Catalog& c) { return c.workList().activationsDone; }
    static const auto& activationsDone(const HX::Catalog& c) { return c.workList().activationsDone; }
    static auto& kioskFilesets(HX::Catalog& c) { return c.portalOffer().kioskFilesets; }
    static const auto& kioskFilesets(const HX::Catalog& c) { return c.portalOffer().kioskFilesets; }
    static auto& kioskFilesetsNotAvailable(HX::Catalog& c) { return c.portalOffer().kioskFilesetsNotAvailable; }
    static const auto& kioskFilesetsNotAvailable(const HX::Catalog& c) { return c.portalOffer().kioskFilesetsNotAvailable; }
    static auto& revisionsSelectedByDefault(HX::Catalog& c) { return c.portalOffer().revisionsSelectedByDefault; }
    static const auto& revisionsSelectedByDefault(const HX::Catalog& c) { return c.portalOffer().revisionsSelectedByDefault; }
    static auto& revisionRanks(HX::Catalog& c) { return c.manifestPlan().revisionRanks; }
    static const auto& revisionRanks(const HX::Catalog& c) { return c.manifestPlan().revisionRanks; }
    static auto& imagingPaths(HX::Catalog& c) { return c.imagingState().imagingPaths; }
    static const auto& imagingPaths(const HX::Catalog& c) { return c.imagingState().imagingPaths; }
    static auto& filesetReinstallCounters(HX::Catalog& c) { return c.fileState().filesetReinstallCounters; }
    static const auto& filesetReinstallCounters(const HX::Catalog& c) { return c.fileState().filesetReinstallCounters; }
    // A plain auto return type would copy the member, and would not compile for one that cannot be
    // copied, such as a std::unique_ptr. The reference avoids both and leaves ownership where it
    // is.
    static auto& serverConnection(HX::Catalog& c) { return c._serverConnection; }
    static const auto& serverConnection(const HX::Catalog& c) { return c._serverConnection; }
    static auto& kioskServer(HX::Catalog& c) { return c._kioskServer; }
    static const auto& kioskServer(const HX::Catalog& c) { return c._kioskServer; }
    static auto& dependenciesDB(HX::Catalog& c) { return c._dependenciesDB; }
    static const auto& dependenciesDB(const HX::Catalog& c) { return c._dependenciesDB; }
    static auto& scriptStatus(HX::Catalog& c) { return c.fileState().scriptStatus; }
    static const auto& scriptStatus(const HX::Catalog& c) { return c.fileState().scriptStatus; }
    static auto& filesetsInstalledViaKiosk(HX::Catalog& c) { return c.portalOffer().filesetsInstalledViaKiosk; }
    static const auto& filesetsInstalledViaKiosk(const HX::Catalog& c) { return c.portalOffer().filesetsInstalledViaKiosk; }
    static auto& manifestFilesetRevisionRecords(HX::Catalog& c) { return c.manifestPlan().manifestFilesetRevisionRecords; }
    static const auto& manifestFilesetRevisionRecords(const HX::Catalog& c) { return c.manifestPlan().manifestFilesetRevisionRecords; }
    // Adding to manifestFilesetRevisionRecords does not raise this flag. A test that plants
    // records by hand must set it too when the code it runs looks at the flag.
    static auto& manifestRecordsPopulated(HX::Catalog& c) { return c.manifestPlan().manifestRecordsPopulated; }
    static const auto& manifestRecordsPopulated(const HX::Catalog& c) { return c.manifestPlan().manifestRecordsPopulated; }
    static auto& kioskPropertiesPending(HX::Catalog& c) { return c.portalOffer().kioskPropertiesPending; }
    static const auto& kioskPropertiesPending(const HX::Catalog& c) { return c.portalOffer().kioskPropertiesPending; }
    static auto& settings(HX::Catalog& c) { return c.fileState().settings; }
    static const auto& settings(const HX::Catalog& c) { return c.fileState().settings; }
    // This, excludedDeployments and supersededDDMRevisions are three separate fields of the
    // manifest plan; a revision planted in one does not show up in the others.
    static auto& droppedInConflictRevisions(HX::Catalog& c) { return c.manifestPlan().droppedInConflictRevisions; }
    static const auto& droppedInConflictRevisions(const HX::Catalog& c) { return c.manifestPlan().droppedInConflictRevisions; }
    static auto& excludedDeployments(HX::Catalog& c) { return c.manifestPlan().excludedDeployments; }
    static const auto& excludedDeployments(const HX::Catalog& c) { return c.manifestPlan().excludedDeployments; }
    static auto& supersededDDMRevisions(HX::Catalog& c) { return c.manifestPlan().supersededDDMRevisions; }
    static const auto& supersededDDMRevisions(const HX::Catalog& c) { return c.manifestPlan().supersededDDMRevisions; }
    static auto& installTypeInfo(HX::Catalog& c) { return c.manifestPlan().installTypeInfo; }
    static const auto& installTypeInfo(const HX::Catalog& c) { return c.manifestPlan().installTypeInfo; }
    static auto& vppInfo(HX::Catalog& c) { return c.licences().vppInfo; }
    static const auto& vppInfo(const HX::Catalog& c) { return c.licences().vppInfo; }
    static auto& previousVppFilesets(HX::Catalog& c) { return c.licences().previousVppFilesets; }
    static const auto& previousVppFilesets(const HX::Catalog& c) { return c.licences().previousVppFilesets; }
    static auto& mdmInformationUpdated(HX::Catalog& c) { return c.licences().mdmInformationUpdated; }
    static const auto& mdmInformationUpdated(const HX::Catalog& c) { return c.licences().mdmInformationUpdated; }
    static auto& kioskFilesetHash(HX::Catalog& c) { return c.portalOffer().kioskFilesetHash; }
    static const auto& kioskFilesetHash(const HX::Catalog& c) { return c.portalOffer().kioskFilesetHash; }
    static auto& kioskSyncTimer(HX::Catalog& c) { return c.portalOffer().kioskSyncTimer; }
    static const auto& kioskSyncTimer(const HX::Catalog& c) { return c.portalOffer().kioskSyncTimer; }
    static auto& mdmProfileList(HX::Catalog& c) { return c.licences().mdmProfileList; }
    static const auto& mdmProfileList(const HX::Catalog& c) { return c.licences().mdmProfileList; }
    static auto& mdmProfileListPending(HX::Catalog& c) { return c.licences().mdmProfileListPending; }
    static const auto& mdmProfileListPending(const HX::Catalog& c) { return c.licences().mdmProfileListPending; }
    static auto& mdmPostRetries(HX::Catalog& c) { return c.licences().mdmPostRetries; }
    static const auto& mdmPostRetries(const HX::Catalog& c) { return c.licences().mdmPostRetries; }
    static auto& imagingFilesetsByDevice(HX::Catalog& c) { return c.imagingState().imagingFilesetsByDevice; }
    static const auto& imagingFilesetsByDevice(const HX::Catalog& c) { return c.imagingState().imagingFilesetsByDevice; }
    static auto& imagingClients(HX::Catalog& c) { return c.imagingState().imagingClients; }
    static const auto& imagingClients(const HX::Catalog& c) { return c.imagingState().imagingClients; }
    // The hooks, and operationsForTests after them, are members of the catalog itself and have no
    // underscore. The accessor puts nothing back, so a test that shares its catalog with others
    // must save the old value and restore it when done.
    static auto& newPolicyHook(HX::Catalog& c) { return c.newPolicyHook; }
    static const auto& newPolicyHook(const HX::Catalog& c) { return c.newPolicyHook; }
    static auto& blockerScriptHook(HX::Catalog& c) { return c.blockerScriptHook; }
    static const auto& blockerScriptHook(const HX::Catalog& c) { return c.blockerScriptHook; }
    static auto& rebootHook(HX::Catalog& c) { return c.rebootHook; }
    static const auto& rebootHook(const HX::Catalog& c) { return c.rebootHook; }
    // Through the const overload below, the member can be looked at but not replaced. If it is a
    // pointer, what it points to can still be changed, since const covers only the pointer.
    static auto& operationsForTests(HX::Catalog& c) { return c.operationsForTests; }
    static const auto& operationsForTests(const HX::Catalog& c) { return c.operationsForTests; }
};
