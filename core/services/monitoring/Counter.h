#pragma once
// One counter series.

#include "core/services/monitoring/Metric.h"

#include <prometheus/counter.h>

namespace Monitoring {

class Counter : public Metric {
public:
    using LibraryType = prometheus::Counter;

    explicit Counter(prometheus::Counter& counter) : counter_(counter) {}

    void increment() { counter_.Increment(); }
    // A negative amount is dropped by the library: counters only go up.
    void increment(double value) { counter_.Increment(value); }
    double value() const { return counter_.Value(); }

private:
    prometheus::Counter& counter_;
};

} // namespace Monitoring
