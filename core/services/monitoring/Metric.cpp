#include "core/services/monitoring/Metric.h"

namespace Monitoring {

Metric::~Metric() = default;

} // namespace Monitoring
