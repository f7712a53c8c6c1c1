/*
 * Fetches device and registry properties through platformServices() and reduces each to plain
 * text. Both lookups end in registryEntryProperty, which decides which outcomes are logged;
 * callers see an empty string for each failure.
 */
#include "core/platform/IORegistry.h"

#include "core/foundation/Logger.h"
#include "core/platform/PlatformServices.h"

namespace HX {

namespace {

QString registryEntryProperty(const PlatformPropertyValue& value, const QString& key)
{
    switch (value.kind) {
    case PlatformPropertyValue::Kind::Text:
        return value.text;
    case PlatformPropertyValue::Kind::Data:
        return QString::fromUtf8(value.data);
    case PlatformPropertyValue::Kind::Other:
        LOG_FATAL("Unhandled type %1 returned from I/O registry query", value.typeName);
        return QString();
    // Returns quietly, unlike a missing key, which reaches the fatal log line below.
    case PlatformPropertyValue::Kind::Unavailable:
        return QString();
    case PlatformPropertyValue::Kind::Missing:
        // Leaves the switch, so a kind outside the listed ones ends in the same log line and empty
        // text.
        break;
    }
    LOG_FATAL("Could not retrieve value of registry key %1", key);
    return QString();
}

} // namespace

QString IOPlatformProperty(const QString& key)
{
    PlatformServices& services = platformServices();
    // Checked before the query, so a machine without the device logs nothing here.
    if (!services.hasPlatformExpertDevice())
        return QString();
    return registryEntryProperty(services.platformExpertProperty(key), key);
}

QString IORegistryEntryProperty(const QString& path, const QString& key)
{
    const std::optional<PlatformPropertyValue> value = platformServices().registryEntryProperty(path, key);
    if (!value)
        return QString();
    return registryEntryProperty(*value, key);
}

} // namespace HX

QString machineSerialNumber_impl()
{
    return HX::IOPlatformProperty(QStringLiteral("IOPlatformSerialNumber"));
}
