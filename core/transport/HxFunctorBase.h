#pragma once
// The serving side's callback, supplied by the serving program (a relay or the server).
// Sockets call it with code 1 and themselves when data is ready; the loader thread calls it
// with code 1 and no pointer on every tick and hands it work items with code 0.

#include <cstdint>

namespace HX {

class HxFunctorBase {
public:
    virtual ~HxFunctorBase() = default;
    virtual int32_t operator()(int32_t code, void* data) = 0;
};

} // namespace HX
