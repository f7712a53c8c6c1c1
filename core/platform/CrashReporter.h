#pragma once
// Where crash reports go: the system's own reporter keeps them; the daemon writes no core.

class CrashReporter {
public:
    // Only says so in the log.
    static void init();
};
