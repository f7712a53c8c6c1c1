#pragma once
// Which fileset revisions depend on which, as the manifests last processed describe them:
// a forward map (a revision to its direct dependencies) and a reverse map (a dependency to
// the revisions that named it). Refilled for each set of manifests. Main thread.

#include "QtClient/catalog/ActionRecord.h"

#include <QHash>
#include <QList>

#include <unordered_set>

namespace gpb_client {
class UserManifestFileset;
}
namespace gpb_kiosk {
class KioskFileset;
}

class DependenciesDB {
public:
    // Replaces the revision's forward set; every dependency named gains it as a dependent
    // (reverse sets only grow until clear).
    void setFilesetDependencies(const gpb_client::UserManifestFileset& fileset);
    // The forward set, created empty when absent.
    std::unordered_set<uint>& getFilesetDependencies(uint revisionID);
    // dependents becomes a copy of the revisions that named revisionID (empty when none).
    void getDepending(uint revisionID, std::unordered_set<uint>& dependents) const;
    void clear();
    // Both maps at DEBUG, one line each.
    void dump() const;
    // Appends, in F's dependency order and once each, the direct dependencies of the portal
    // fileset F that no installed revision other than F (and the dependencies of F already
    // judged removable) still needs.
    void dependenciesToRemove(const gpb_kiosk::KioskFileset& fileset, const std::unordered_set<uint>& installed,
                              QList<HX::ActionDependency>& list) const;

private:
    QHash<uint, std::unordered_set<uint>> m_dependencies;
    QHash<uint, std::unordered_set<uint>> m_depending;
};
