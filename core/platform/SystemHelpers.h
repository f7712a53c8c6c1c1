#pragma once
// A shell command with a short time limit, and the system's user interface locale.

#include <QString>

namespace HX {

// Runs "/bin/sh -c command" through the process runner, waiting up to 5000 ms. Its standard
// output as UTF-8 when it finished (whatever its exit code); empty when it did not finish in
// time or could not start, in which case it has been stopped. Blocks the caller meanwhile.
QString executeShellScript(const QString& command);

// The locale name up to any "@" options ("de_CH@rg=chzzzz" gives "de_CH"); empty when none is
// set, and always empty in unit tests.
QString defaultsLocale();

} // namespace HX
