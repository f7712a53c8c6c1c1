/*
 * Builds the two-name list anew for each caller to own.
 */
#include "core/messaging/ValidClientHostNames.h"

#include "core/messaging/MessagingNames.h"

namespace msg {

std::vector<QString> kValidClientHostNames()
{
    return {kDravikHostName, kClientHostName};
}

} // namespace msg
