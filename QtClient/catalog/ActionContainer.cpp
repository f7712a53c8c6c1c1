/*
 * Builds, describes and compares the actions of the work list. Sorting goes through
 * actionContainerLessThan to operator<, which looks at time, type rank and revision. Equality also
 * looks at the timeslot, so two actions may be unequal although neither sorts before the other.
 */
#include "QtClient/catalog/ActionContainer.h"

#include "QtClient/catalog/IcalUtilities.h"

#include "core/foundation/qstr.h"

#include <QStringList>

#include <stdexcept>

namespace HX {

// initialTime starts equal to time; both are public, so time can be moved later while initialTime
// keeps the first due time.
ActionContainer::ActionContainer(std::int64_t time_, ActionType type_, std::uint32_t filesetRevisionID_,
                                 std::uint32_t version_, std::uint32_t filesetID_, QString name_,
                                 QString revisionName_, const QList<ActionDependency>& dependencies_, bool force_,
                                 std::int64_t rebootDeadline_, std::uint32_t associationID_,
                                 std::uint32_t distanceToTarget_, QByteArray allowedTimeslot_)
    : ActionRecord(time_, type_, filesetRevisionID_, version_, filesetID_)
    , name(std::move(name_))
    , revisionName(std::move(revisionName_))
    , initialTime(time_)
    , dependencies(dependencies_)
    , force(force_)
    , rebootDeadline(rebootDeadline_)
    , associationID(associationID_)
    , distanceToTarget(distanceToTarget_)
    , allowedTimeslot(std::move(allowedTimeslot_))
{
}

QString ActionContainer::description() const
{
    // Just the revision IDs are listed: dependencies on revisions 12 and 15 print as "[12, 15]".
    QStringList ids;
    for (const ActionDependency& dependency : dependencies)
        ids << QString::number(dependency.filesetRevisionID);
    // Joined by hand: qstr fills markers in the text so far, and names are outside text.
    return QStringLiteral("ActionContainer: type ") + toArg(type) + QLatin1Char('/') + actionString(type)
        + QStringLiteral(", time = ") + QString::number(time) + QStringLiteral(", fs ID = ")
        + QString::number(filesetID) + QStringLiteral(", fs Revision ID = ") + QString::number(filesetRevisionID)
        + QStringLiteral(", fs Version = ") + QString::number(version) + QStringLiteral(", name = ") + name
        + QStringLiteral(", revision name = ") + revisionName + QStringLiteral(", dependencies = [")
        + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString ActionContainer::filesetDescription() const
{
    // The same texts as the revision's own log description.
    QString text = QCoreApplication::translate("HX::FilesetContainer", "Fileset ") + name;
    // The comma appears only after a name. Fileset "Tools" with ID 7 and revision "v2" with ID 31
    // gives "Fileset Tools, ID 7, revision v2, ID 31"; with both names empty it is "Fileset ID 7,
    // revision ID 31".
    if (!name.isEmpty())
        text += QStringLiteral(", ");
    text += QStringLiteral("ID ") + QString::number(filesetID) + QStringLiteral(", ")
        + QCoreApplication::translate("HX::FilesetContainer", "revision ") + revisionName;
    if (!revisionName.isEmpty())
        text += QStringLiteral(", ");
    return text + QStringLiteral("ID ") + QString::number(filesetRevisionID);
}

QString ActionContainer::actionString(ActionType type)
{
    // Without a default case, compilers can warn when a new type is not handled; a number cast
    // from outside the seven falls through to the empty string. Each text is a literal so that
    // Qt's translation tools can collect it.
    switch (type) {
    case ActionType::checkRequirements:
        return QCoreApplication::translate("", "checkRequirements", "ActionRecord");
    case ActionType::downloadFiles:
        return QCoreApplication::translate("", "downloadFiles", "ActionRecord");
    case ActionType::activateFiles:
        return QCoreApplication::translate("", "activateFiles", "ActionRecord");
    case ActionType::makeFilesPassive:
        return QCoreApplication::translate("", "makeFilesPassive", "ActionRecord");
    case ActionType::deleteFiles:
        return QCoreApplication::translate("", "deleteFiles", "ActionRecord");
    case ActionType::updateFileset:
        return QCoreApplication::translate("", "updateFileset", "ActionRecord");
    case ActionType::updateFilesetDependencies:
        return QCoreApplication::translate("", "updateFilesetDependencies", "ActionRecord");
    }
    return QString();
}

bool ActionContainer::isAllowedBySchedule() const { return IcalUtilities::isScheduleAllowed(allowedTimeslot, false); }

bool ActionContainer::operator==(const ActionContainer& other) const
{
    // Actions that differ only in force, name or dependencies therefore count as the same action.
    return time == other.time && type == other.type && filesetRevisionID == other.filesetRevisionID
        && allowedTimeslot == other.allowedTimeslot;
}

bool ActionContainer::operator<(const ActionContainer& other) const
{
    if (time != other.time)
        return time < other.time;
    // Equal types need no rank, so the table lookup that can throw is skipped.
    if (type == other.type)
        return filesetRevisionID < other.filesetRevisionID;
    // The rank differs from the numeric value: deleteFiles (4) has rank 4 and activateFiles (2)
    // has rank 6, so at the same second deletion sorts before activation.
    const auto rank = [](ActionType t) { return actionOrder.at(static_cast<std::uint32_t>(t)); };
    return rank(type) < rank(other.type);
}

bool actionContainerLessThan(const std::shared_ptr<ActionContainer>& a, const std::shared_ptr<ActionContainer>& b)
{
    // Compares the actions, not the addresses; neither pointer may be null.
    return *a < *b;
}

} // namespace HX
