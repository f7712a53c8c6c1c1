#pragma once
// Adds elapsed wall time, in whole milliseconds, to a counter series. Times come from the
// process clock (currentTimeMs), so tests can drive it. Not thread-safe: one owner.

#include "core/services/monitoring/Metric.h"

#include <prometheus/counter.h>

#include <cstdint>

namespace Monitoring {

class Timer : public Metric {
public:
    explicit Timer(prometheus::Counter& counter) : counter_(counter) {}

    // The first call records the start; later calls do nothing (a timer cannot be restarted).
    void start();
    // Adds the time since the recorded start. The timer stays started, so a second stop adds
    // the whole time since the same start again. Does nothing before start().
    void stop();

private:
    prometheus::Counter& counter_;
    bool started_ = false;
    int64_t startMicroseconds_ = 0;
};

} // namespace Monitoring
