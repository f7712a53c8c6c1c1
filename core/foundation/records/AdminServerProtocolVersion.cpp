#include "core/foundation/records/AdminServerProtocolVersion.h"

#include "core/foundation/HalvexVersion.h"

quint32 HX_ADMIN_SERVER_PROTOCOL_VERSION()
{
    return HalvexVersion().toBCD(2) + 3u;
}
