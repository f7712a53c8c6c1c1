#pragma once
// Fixed absolute paths of the system ("/private/var/Halvex", "/usr/local/etc/hxcld.plist" ...)
// keep their texts and are resolved below one system-root prefix. Production code never moves
// it; tests and the demo point it at a temporary folder through setSystemRoot().

#include <QString>

namespace HX {

// The prefix, "/" unless a test or the demo set another one. Never read from the environment.
QString systemRoot();
void setSystemRoot(const QString& root);

// The absolute path `path` (which starts with "/") below the system root.
QString systemPath(const QString& path);

} // namespace HX
