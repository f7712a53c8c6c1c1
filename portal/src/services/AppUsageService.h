#pragma once
// Recording of the signed-in user's application usage for the daemon's inventory. Started once
// before the first screen is shown, stopped when the portal is asked to exit. done runs once
// the step has finished (also when it failed: failures are logged, never passed on).

#include <functional>

class AppUsageService {
public:
    virtual ~AppUsageService() = default;
    virtual void start(std::function<void()> done = {}) = 0;
    virtual void stop(std::function<void()> done = {}) = 0;
};
