#include "core/messaging/ValidClientHostNames.h"

namespace msg {

std::vector<QString> kValidClientHostNames()
{
    return {QStringLiteral("dravik.halvex.internal"), QStringLiteral("client.halvex.internal")};
}

} // namespace msg
