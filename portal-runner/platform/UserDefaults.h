#pragma once
// The runner's standard user defaults: Booleans by key that survive a crash or a restart of the
// runner. Linux: "com.halvex.river2.conf" in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config), looked up on every access.

#include <QString>

#include <optional>

namespace Kiosk {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    virtual std::optional<bool> boolValue(const QString& key) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void remove(const QString& key) = 0;

    static UserDefaults& standard();
    // A test's stand-in; nullptr puts the standard one back. Not owned.
    static void setStandardForTests(UserDefaults* defaults);
};

} // namespace Kiosk
