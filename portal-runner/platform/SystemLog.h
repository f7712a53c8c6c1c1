#pragma once
// The runner's lines in the system log (syslog on Linux, also copied to standard error so a
// person starting the runner from a terminal sees them). Tests may catch the lines instead.

#include <QString>

#include <functional>

namespace Kiosk {

void systemLog(const QString& line);

// While set, lines go to the sink only; an empty sink puts the system log back.
void setSystemLogSinkForTests(std::function<void(const QString&)> sink);

} // namespace Kiosk
