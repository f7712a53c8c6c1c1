#pragma once
// Levels of the portal's log, with the values its threshold compares.

#include <QString>

enum class LogLevel : int {
    All = 0,
    Finest = 300,
    Fine = 500,
    Info = 800,
    Warning = 900,
    Severe = 1000,
};

// The level's name as it appears in a log line ("FINEST", "INFO" ...).
QString logLevelName(LogLevel level);
