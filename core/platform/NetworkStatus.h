#pragma once
// What the network scanner asks of the system besides Qt's interface list: the primary
// interface, whether an interface's link is up, the Wi-Fi network an interface has joined, and
// notifications of network changes. Production code uses the native implementation; tests
// install a fake.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace HX {

// Ends its notifications when destroyed.
class NetworkChangeWatch {
public:
    virtual ~NetworkChangeWatch() = default;
};

// The queries are safe from any thread; a watch belongs to the thread that made it.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;

    // The interface of the primary (default IPv4) route; a null string when there is none.
    virtual QString primaryInterface() = 0;
    // Whether the interface's link is active; no value when the system keeps no link state for
    // it (or the name is no interface name).
    virtual std::optional<bool> linkActive(const QString& interfaceName) = 0;
    // The name of the Wi-Fi network the interface has joined; a null string when it is no
    // Wi-Fi interface or has joined none.
    virtual QString wirelessNetworkName(const QString& interfaceName) = 0;
    // Calls onChange, on the calling thread through its event loop, whenever links, addresses
    // or routes change. Null when no source of notifications could be opened.
    virtual std::unique_ptr<NetworkChangeWatch> watchChanges(std::function<void()> onChange) = 0;
};

// The installed status: a test's fake, or else the native implementation.
NetworkStatus& networkStatus();
NetworkStatus& nativeNetworkStatus();
// Tests only: install a status (not owned; nullptr goes back to the native one).
void installNetworkStatus(NetworkStatus* status);

} // namespace HX
