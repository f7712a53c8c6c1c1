#pragma once
// One action of the work list: a step on one fileset revision, due at `time`, with the
// revisions it depends on and the iCalendar windows in which it may run. Held by
// std::shared_ptr; the last holder frees it. Main thread.

#include "QtClient/catalog/ActionRecord.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <memory>

namespace HX {

class ActionContainer : public ActionRecord {
public:
    ActionContainer(std::int64_t time, ActionType type, std::uint32_t filesetRevisionID, std::uint32_t version,
                    std::uint32_t filesetID, QString name, QString revisionName,
                    const QList<ActionDependency>& dependencies, bool force, std::int64_t rebootDeadline,
                    std::uint32_t associationID, std::uint32_t distanceToTarget, QByteArray allowedTimeslot);
    virtual ~ActionContainer() = default;

    QString description() const;
    QString filesetDescription() const;
    // The translated name of the type; empty for a value outside the seven types.
    static QString actionString(ActionType type);
    // True when the timeslot is empty or one of its events runs now.
    bool isAllowedBySchedule() const;

    // Time, type, revision and timeslot text; nothing else.
    bool operator==(const ActionContainer& other) const;
    // The work-list order: time, then the rank of the type, then the revision ID. Throws
    // std::out_of_range when the types differ and one is outside the seven.
    bool operator<(const ActionContainer& other) const;

    QString name;
    QString revisionName;
    std::int64_t initialTime;
    bool delayed = false;
    QList<ActionDependency> dependencies;
    bool force;
    std::int64_t rebootDeadline;
    std::uint32_t associationID;
    std::uint32_t distanceToTarget;
    QByteArray allowedTimeslot;
};

// The comparator the work list is sorted with (a's action before b's).
bool actionContainerLessThan(const std::shared_ptr<ActionContainer>& a, const std::shared_ptr<ActionContainer>& b);

} // namespace HX
