#pragma once
// The common base of the messages a relay sends: content and an id.

#include "core/relay/DravikContentContainer.h"
#include "core/relay/DravikMsg.h"

namespace HX {

class DravikMsgOut : public DravikContentContainer, public DravikMsg {};

} // namespace HX
