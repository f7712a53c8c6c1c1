/*
 * Fills the plain action record and turns its values into log text.
 */
#include "QtClient/catalog/ActionRecord.h"

namespace HX {

ActionRecord::ActionRecord(std::int64_t time_, ActionType type_, std::uint32_t filesetRevisionID_,
                           std::uint32_t version_, std::uint32_t filesetID_)
    : time(time_)
    , type(type_)
    , filesetRevisionID(filesetRevisionID_)
    , version(version_)
    , filesetID(filesetID_)
{
}

QString toArg(const ActionDependency& dependency)
{
    // Chained arg calls are fine here, since numbers bring in no new markers.
    return QStringLiteral("{filesetRevisionID=%1, version=%2}").arg(dependency.filesetRevisionID).arg(dependency.version);
}

// A scoped enum does not convert to a number by itself.
QString toArg(ActionType type) { return QString::number(static_cast<std::uint32_t>(type)); }

} // namespace HX
