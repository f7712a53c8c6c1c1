#pragma once
// Thrown by waitForResult when the result has not come within the wait's time-out.

#include <stdexcept>

class TimeoutError : public std::runtime_error {
public:
    TimeoutError() : std::runtime_error("waitForResult timed out.") {}
};
