/*
 * Gives a server status its text forms and makes it, alone and in lists, known to Qt's meta-type
 * system.
 */
#include "core/transport/DravikServerStatus.h"

namespace HX {

namespace {
// The initializer runs at program start, so both names are registered before a queued signal needs
// them.
const int kRegistered = [] {
    qRegisterMetaType<HX::DravikServerStatus>("HX::DravikServerStatus");
    qRegisterMetaType<QList<HX::DravikServerStatus>>("QList<HX::DravikServerStatus>");
    return 0;
}();
} // namespace

QString DravikServerStatus::statusText(qint32 status)
{
    switch (status) {
    case Unreachable:
        return QStringLiteral("unreachable");
    case Reachable:
        return QStringLiteral("reachable");
    // Values outside the enum also read as unknown.
    default:
        return QStringLiteral("unknown");
    }
}

QString DravikServerStatus::toString() const
{
    return QStringLiteral("DravikServerStatus{host=%1 port=%2 status=%3}").arg(host).arg(port).arg(statusText(status));
}

} // namespace HX
