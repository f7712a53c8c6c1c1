#include "QtClient/catalog/DependenciesDB.h"

#include "core/foundation/Logger.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QStringList>

#include <list>

void DependenciesDB::setFilesetDependencies(const gpb_client::UserManifestFileset& fileset)
{
    std::unordered_set<uint> forward;
    for (const auto& dependency : fileset.dependencies()) {
        forward.insert(dependency.fileset_revision_id());
        m_depending[dependency.fileset_revision_id()].insert(fileset.revision_id());
    }
    m_dependencies[fileset.revision_id()] = std::move(forward);
}

std::unordered_set<uint>& DependenciesDB::getFilesetDependencies(uint revisionID) { return m_dependencies[revisionID]; }

void DependenciesDB::getDepending(uint revisionID, std::unordered_set<uint>& dependents) const
{
    const auto it = m_depending.constFind(revisionID);
    if (it == m_depending.constEnd())
        dependents.clear();
    else
        dependents = *it;
}

void DependenciesDB::clear()
{
    m_dependencies.clear();
    m_depending.clear();
}

void DependenciesDB::dump() const
{
    if (!dlog_level_enabled(LogLevel::DEBUG))
        return;
    const auto line = [](uint key, const std::unordered_set<uint>& members) {
        QStringList texts;
        for (uint member : members)
            texts << QString::number(member);
        LOG_DEBUG("[%1] --> (%2)", key, texts.join(QLatin1Char(',')));
    };
    LOG_DEBUG("************ Dependency Map: BEGIN **************** ");
    for (auto it = m_dependencies.cbegin(); it != m_dependencies.cend(); ++it)
        line(it.key(), it.value());
    LOG_DEBUG("************ Dependency Map: END   **************** ");
    LOG_DEBUG("************ Depending Map : BEGIN **************** ");
    for (auto it = m_depending.cbegin(); it != m_depending.cend(); ++it)
        line(it.key(), it.value());
    LOG_DEBUG("************ Depending Map : END   **************** ");
}

void DependenciesDB::dependenciesToRemove(const gpb_kiosk::KioskFileset& fileset,
                                          const std::unordered_set<uint>& installed,
                                          QList<HX::ActionDependency>& list) const
{
    // Distinct dependencies in reverse order of first appearance: a dependency that only
    // other dependencies of F need is judged after them.
    std::list<uint> candidates;
    std::unordered_set<uint> seen;
    for (const auto& dependency : fileset.dependencies()) {
        if (seen.insert(dependency.fileset_revision_id()).second)
            candidates.push_front(dependency.fileset_revision_id());
    }
    std::unordered_set<uint> removable;
    for (uint candidate : candidates) {
        std::unordered_set<uint> dependents;
        getDepending(candidate, dependents);
        dependents.erase(fileset.fileset_revision_id());
        bool needed = false;
        for (uint dependent : dependents) {
            if (!removable.count(dependent) && installed.count(dependent)) {
                needed = true;
                break;
            }
        }
        if (!needed)
            removable.insert(candidate);
    }
    std::unordered_set<uint> listed;
    for (const auto& dependency : fileset.dependencies()) {
        const uint id = dependency.fileset_revision_id();
        if (!listed.insert(id).second || !removable.count(id))
            continue;
        list.append(HX::ActionDependency{id, dependency.version(), dependency.fileset_id()});
    }
}
