#pragma once
// Readers of the kernel's network files on Linux (/proc/net/route, /sys/class/net/<name>/),
// which the native network status reads where they are: they describe the running kernel.

#include <QByteArray>
#include <QString>

#include <optional>

namespace HX {

// The interface of the default IPv4 route (destination and mask 0, route up) with the lowest
// metric in /proc/net/route text; a null string when there is none.
QString defaultRouteInterface(const QByteArray& procNetRoute);

// The link state from an interface's "operstate" and "carrier" files (either may be missing):
// "up" is active, "down", "dormant", "lowerlayerdown" and "notpresent" are not; otherwise the
// carrier decides ("1" active). No value when neither says.
std::optional<bool> linkStateFrom(const std::optional<QByteArray>& operstate, const std::optional<QByteArray>& carrier);

// A name the kernel could give an interface: 1 to 15 bytes, no "/", no white space, not "."
// or "..". Anything else is never looked up in /sys or handed to an ioctl.
bool isPlainInterfaceName(const QString& name);

} // namespace HX
