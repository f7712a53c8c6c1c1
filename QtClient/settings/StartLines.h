#pragma once
// Lines the configuration says before the daemon's log is open (the start reads and writes the
// configuration first, to learn where the log goes): each is said at once and kept, and said
// again once the log is open, so hxcld.log holds what the start found (kept values applied or
// refused, a dead lock removed). Safe from any thread.

#include "core/foundation/Logger.h"

#include <QString>

namespace HX::StartLines {

// Says text at level now and, until replay(), keeps it to be said again.
void say(LogLevel level, const QString& text);

// Once the log is open: says every kept line again and keeps no more.
void replay();

} // namespace HX::StartLines
