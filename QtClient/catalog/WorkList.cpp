#include "QtClient/catalog/WorkList.h"

#include "core/foundation/Logger.h"

#include <algorithm>

namespace HX {

namespace {

template <typename Keep>
QList<WorkList::ActionPtr> select(const QList<WorkList::ActionPtr>& worklist, Keep keep)
{
    QList<WorkList::ActionPtr> found;
    for (const auto& action : worklist) {
        if (keep(*action))
            found.append(action);
    }
    return found;
}

} // namespace

void WorkList::add(const ActionPtr& action)
{
    for (qsizetype i = 0; i < worklist.size(); ++i) {
        if (worklist[i]->type == action->type && worklist[i]->filesetRevisionID == action->filesetRevisionID) {
            worklist[i] = action;
            LOG_DEBUG("replaced action at index %1, %2", static_cast<long long>(i), action->description());
            return;
        }
    }
    worklist.append(action);
    LOG_DEBUG("adding action %1", action->description());
}

QList<WorkList::ActionPtr> WorkList::actionsOf(uint revisionID) const
{
    return select(worklist, [revisionID](const ActionContainer& a) { return a.filesetRevisionID == revisionID; });
}

QList<WorkList::ActionPtr> WorkList::actionsOfType(ActionType type) const
{
    return select(worklist, [type](const ActionContainer& a) { return a.type == type; });
}

QList<WorkList::ActionPtr> WorkList::actionsOf(uint revisionID, ActionType type) const
{
    return select(worklist, [revisionID, type](const ActionContainer& a) {
        return a.filesetRevisionID == revisionID && a.type == type;
    });
}

QList<WorkList::ActionPtr> WorkList::actionsWithDependency(uint revisionID, uint dependencyRevisionID) const
{
    return select(worklist, [revisionID, dependencyRevisionID](const ActionContainer& a) {
        return a.filesetRevisionID == revisionID
            && std::any_of(a.dependencies.cbegin(), a.dependencies.cend(),
                           [dependencyRevisionID](const ActionDependency& d) {
                               return d.filesetRevisionID == dependencyRevisionID;
                           });
    });
}

// The pass's list keeps the order of its snapshot, so a search from where the last entry was
// found is short.
qsizetype WorkList::indexOf(const ActionContainer* entry, qsizetype hint) const
{
    const qsizetype size = worklist.size();
    for (qsizetype n = 0; n < size; ++n) {
        const qsizetype i = (hint + n) % size;
        if (worklist[i].get() == entry)
            return i;
    }
    return -1;
}

void WorkList::remove(const ActionPtr& action)
{
    for (qsizetype i = 0; i < worklist.size(); ++i) {
        if (worklist[i].get() != action.get())
            continue;
        worklist.removeAt(i);
        if (action->type == ActionType::downloadFiles)
            ++downloadsDone;
        else if (action->type == ActionType::activateFiles)
            ++activationsDone;
        return;
    }
}

// The removals take their victims first: removing while walking the list itself is not safe.
void WorkList::removeFor(uint revisionID, ActionType type)
{
    for (const auto& action : actionsOf(revisionID, type))
        remove(action);
}

void WorkList::removeAllFor(uint revisionID)
{
    for (const auto& action : actionsOf(revisionID))
        remove(action);
}

void WorkList::removeForFileset(uint filesetID)
{
    const auto victims = worklist;
    for (const auto& action : victims) {
        if (action->filesetID == filesetID)
            remove(action);
    }
}

void WorkList::sort() { std::sort(worklist.begin(), worklist.end(), actionContainerLessThan); }

void WorkList::startTotals(ActionType type, std::int64_t horizon)
{
    if (type != ActionType::downloadFiles && type != ActionType::activateFiles)
        return;
    uint count = 0;
    for (const auto& action : worklist) {
        if (action->type == type && action->time < horizon)
            ++count;
    }
    if (type == ActionType::downloadFiles) {
        totalDownloads = count;
        downloadsDone = 0;
    } else {
        totalActivations = count;
        activationsDone = 0;
    }
}

bool WorkList::activationImminent(uint revisionID, std::int64_t now) const
{
    return std::any_of(worklist.cbegin(), worklist.cend(), [revisionID, now](const ActionPtr& action) {
        return action->type == ActionType::activateFiles && action->filesetRevisionID == revisionID
            && action->initialTime <= now;
    });
}

void WorkList::postpone(ActionType type, uint revisionID, qint32 seconds, std::int64_t now)
{
    for (const auto& action : worklist) {
        if (!action || action->filesetRevisionID != revisionID || action->type != type)
            continue;
        if (action->time == 0 || action->time < now) {
            action->time = now + seconds;
            LOG_DEBUG("postponing action %1 for %2, %3 seconds, currentTime == 0", toArg(type),
                      action->filesetDescription(), action->time);
        } else {
            action->time += seconds;
            LOG_DEBUG("postponing action %1 for %2, %3 seconds", toArg(type), action->filesetDescription(),
                      action->time);
        }
    }
}

void WorkList::moveActivationsDueAt(std::int64_t oldTime, std::int64_t newTime)
{
    for (const auto& action : worklist) {
        if (!action || action->type != ActionType::activateFiles || action->time != oldTime)
            continue;
        action->time = newTime;
        LOG_DEBUG("Delaying reboot activation on %1 to %2", action->filesetDescription(), newTime);
    }
}

bool WorkList::delayActivationsOf(const QList<uint>& revisionIDs, std::int64_t time)
{
    bool moved = false;
    for (uint revision : revisionIDs) {
        for (const auto& action : worklist) {
            if (!action || action->type != ActionType::activateFiles || action->filesetRevisionID != revision)
                continue;
            action->time = time;
            moved = true;
            LOG_DEBUG("Delaying reboot activation on %1 to %2", action->filesetDescription(), time);
        }
    }
    return moved;
}

} // namespace HX
