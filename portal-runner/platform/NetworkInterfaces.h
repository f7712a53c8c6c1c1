#pragma once
// The machine's network interfaces with their BSD names (en0 …) and the names the system shows
// for them. Linux: /sys/class/net below the system root.

#include <QList>
#include <QString>

#include <optional>

namespace Kiosk {

struct NetworkInterface {
    std::optional<QString> bsdName;
    std::optional<QString> displayName;
};

// None when the list cannot be read.
std::optional<QList<NetworkInterface>> allNetworkInterfaces();

} // namespace Kiosk
