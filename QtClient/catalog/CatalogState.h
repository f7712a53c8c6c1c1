#pragma once
// The catalog's data, one plain owner per concern, behind the Catalog facade. Only the
// catalog's own sources and CatalogTestAccess include this header, so a change to an owner
// rebuilds those and not every user of Catalog.h. Main thread only, as the catalog itself.

#include "QtClient/catalog/Catalog.h"

#include <QList>
#include <QPair>

#include <memory>
#include <unordered_set>

namespace HX {

// The work list and the counts of the current pass.
struct WorkList {
    QList<std::shared_ptr<ActionContainer>> worklist;
    // Actions already run in this work-list pass (a pass runs each at most once).
    std::unordered_set<ActionContainer*> actionsTriedThisPass;
    QList<QPair<uint, QList<uint>>> reactivationRequests;
    uint totalDownloads = 0;
    uint totalActivations = 0;
    uint downloadsDone = 0;
    uint activationsDone = 0;
    bool fullStatusNeeded = false;
};

struct Catalog::State {
    WorkList workList;
};

inline WorkList& Catalog::workList() { return _state->workList; }
inline const WorkList& Catalog::workList() const { return _state->workList; }

} // namespace HX
