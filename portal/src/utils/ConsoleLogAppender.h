#pragma once
// Log lines on the standard output, coloured by level when it is a terminal.

#include "portal/src/utils/KioskLogger.h"

class ConsoleLogAppender : public LogAppender {
public:
    ConsoleLogAppender();
    void append(const LogRecord& record) override;

private:
    bool m_colour = false;
};
