#pragma once
// Base of the thin wrappers over one metric series of the metrics library. A wrapper holds a
// reference to a series owned by its family in the process-wide registry (families and series
// live until process exit), so wrappers are cheap to build at every update site and may be
// used from any thread.

namespace Monitoring {

class Metric {
public:
    virtual ~Metric();
};

} // namespace Monitoring
