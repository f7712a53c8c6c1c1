#pragma once
// One gauge series.

#include "core/services/monitoring/Metric.h"

#include <prometheus/gauge.h>

namespace Monitoring {

class Gauge : public Metric {
public:
    using LibraryType = prometheus::Gauge;

    explicit Gauge(prometheus::Gauge& gauge) : gauge_(gauge) {}

    void increment() { gauge_.Increment(); }
    void increment(double value) { gauge_.Increment(value); }
    void decrement() { gauge_.Decrement(); }
    void decrement(double value) { gauge_.Decrement(value); }
    void set(double value) { gauge_.Set(value); }
    double value() const { return gauge_.Value(); }

private:
    prometheus::Gauge& gauge_;
};

} // namespace Monitoring
