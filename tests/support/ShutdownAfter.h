#pragma once
// Sets the process-wide shutdown flag from another thread after a delay, for the tests of waits
// that must end on it. The thread is joined when the object goes, so a flag meant for one test
// never falls into a later test of the same process (the shuffled one-process run).

#include "core/foundation/ProcessFlags.h"

#include <chrono>
#include <thread>

namespace hxtest {

// A wait that the flag cuts short ends well within this of the flag; the waits it cuts short
// last 30 s or more, and a loaded machine can hold a thread up for a second or two.
constexpr int kSoonAfterShutdownMs = 10000;

class ShutdownAfter {
public:
    explicit ShutdownAfter(std::chrono::milliseconds delay)
        : thread_([delay] {
            std::this_thread::sleep_for(delay);
            setShutdownRequested();
        })
    {
    }
    ~ShutdownAfter() { thread_.join(); }
    ShutdownAfter(const ShutdownAfter&) = delete;
    ShutdownAfter& operator=(const ShutdownAfter&) = delete;

private:
    std::thread thread_;
};

} // namespace hxtest
