#include "core/platform/IORegistry.h"

#include "core/foundation/Logger.h"
#include "core/platform/PlatformServices.h"

namespace HX {

QString IOPlatformProperty(const QString& key)
{
    PlatformServices& services = platformServices();
    if (!services.hasPlatformExpertDevice())
        return QString();
    const PlatformPropertyValue value = services.platformExpertProperty(key);
    switch (value.kind) {
    case PlatformPropertyValue::Kind::Text:
        return value.text;
    case PlatformPropertyValue::Kind::Data:
        return QString::fromUtf8(value.data);
    case PlatformPropertyValue::Kind::Other:
        LOG_FATAL("Unhandled type %1 returned from I/O registry query", value.typeName);
        return QString();
    case PlatformPropertyValue::Kind::Missing:
        break;
    }
    LOG_FATAL("Could not retrieve value of registry key %1", key);
    return QString();
}

} // namespace HX

QString machineSerialNumber_impl()
{
    return HX::IOPlatformProperty(QStringLiteral("IOPlatformSerialNumber"));
}
