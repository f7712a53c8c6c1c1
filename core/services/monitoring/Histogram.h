#pragma once
// One histogram series.

#include "core/services/monitoring/Metric.h"

#include <prometheus/histogram.h>

namespace Monitoring {

class Histogram : public Metric {
public:
    using LibraryType = prometheus::Histogram;

    explicit Histogram(prometheus::Histogram& histogram) : histogram_(histogram) {}

    void observe(double value) { histogram_.Observe(value); }

private:
    prometheus::Histogram& histogram_;
};

} // namespace Monitoring
