#pragma once
// A request the relay sends on one of its sockets, built fresh or copied from an incoming one,
// with the content that follows its header.

#include "core/relay/DravikMsgOut.h"
#include "core/transport/DravikRequest.h"

namespace HX {

class DravikRequestIn;

class DravikRequestOut : public DravikMsgOut, public DravikRequest {
public:
    explicit DravikRequestOut(unsigned long long socketId);
    // The incoming header unchanged, its socket, and a copy of its content when it has any.
    explicit DravikRequestOut(const DravikRequestIn& in);

    unsigned long long socketId = 0;
};

} // namespace HX
