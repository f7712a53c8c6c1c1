#pragma once
// The work list: every pending action of the catalog and the counts of the current pass. It
// keeps at most one action per type and revision (an addition replaces the old one in place)
// and is sorted only when asked. It knows no catalog: what an action does, the clock and the
// configuration come from its caller. Removing an action drops it from the list only; holders of
// the shared pointer keep it alive. Main thread only, as the catalog.

#include "QtClient/catalog/ActionContainer.h"

#include <QList>
#include <QPair>

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace HX {

struct WorkList {
    using ActionPtr = std::shared_ptr<ActionContainer>;

    // Replaces the action of the same type and revision, or appends.
    void add(const ActionPtr& action);

    // New lists in list order (not time order until the next sort).
    QList<ActionPtr> actionsOf(uint revisionID) const;
    QList<ActionPtr> actionsOfType(ActionType type) const;
    QList<ActionPtr> actionsOf(uint revisionID, ActionType type) const;
    // The actions of revisionID with a dependency on dependencyRevisionID, each once.
    QList<ActionPtr> actionsWithDependency(uint revisionID, uint dependencyRevisionID) const;
    // Where the list holds the entry (by identity), searched from hint onwards; -1 when absent.
    qsizetype indexOf(const ActionContainer* entry, qsizetype hint = 0) const;

    // Removes the entry that is this very action; a removed download or activation counts as
    // done. An action not in the list changes nothing.
    void remove(const ActionPtr& action);
    void removeFor(uint revisionID, ActionType type);
    void removeAllFor(uint revisionID);
    void removeForFileset(uint filesetID);
    // Work-list order: time, the type's rank, the revision ID.
    void sort();

    // The total of the type's actions due before horizon, the done count back to 0. Only
    // downloads and activations are counted; other types change nothing.
    void startTotals(ActionType type, std::int64_t horizon);
    // An activation of the revision was first due at or before now (later postponements aside).
    bool activationImminent(uint revisionID, std::int64_t now) const;

    // Moves the revision's actions of the type by seconds: from now when one is unset or overdue.
    void postpone(ActionType type, uint revisionID, qint32 seconds, std::int64_t now);
    // Activations due at oldTime are due at newTime.
    void moveActivationsDueAt(std::int64_t oldTime, std::int64_t newTime);
    // The activations of the revisions are due at time; true when any was moved.
    bool delayActivationsOf(const QList<uint>& revisionIDs, std::int64_t time);

    QList<ActionPtr> worklist;
    // Restart-install actions this pass has met while due: no longer counted as pending work.
    std::unordered_set<ActionContainer*> actionsTriedThisPass;
    QList<QPair<uint, QList<uint>>> reactivationRequests;
    uint totalDownloads = 0;
    uint totalActivations = 0;
    uint downloadsDone = 0;
    uint activationsDone = 0;
    bool fullStatusNeeded = false;
};

} // namespace HX
