#include "core/services/monitoring/Timer.h"

#include "core/foundation/ProcessFlags.h"

namespace Monitoring {

void Timer::start()
{
    if (started_)
        return;
    started_ = true;
    startMicroseconds_ = currentTimeMs() * 1000;
}

void Timer::stop()
{
    if (!started_)
        return;
    const int64_t elapsedMicroseconds = currentTimeMs() * 1000 - startMicroseconds_;
    counter_.Increment(static_cast<double>(elapsedMicroseconds / 1000));
}

} // namespace Monitoring
