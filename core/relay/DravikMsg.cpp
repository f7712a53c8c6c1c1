#include "core/relay/DravikMsg.h"

namespace HX {

std::atomic<unsigned long long> DravikMsg::lastId_{0};

} // namespace HX
