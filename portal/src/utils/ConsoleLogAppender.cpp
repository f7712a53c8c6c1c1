/*
 * Prints records to standard output, wrapped in terminal colour codes picked by level.
 */
#include "portal/src/utils/ConsoleLogAppender.h"

#include <cstdio>
#include <unistd.h>

// Asked once, here; redirected output gets no escape codes.
ConsoleLogAppender::ConsoleLogAppender() : m_colour(::isatty(STDOUT_FILENO) == 1) {}

void ConsoleLogAppender::append(const LogRecord& record)
{
    const QByteArray line = formatLogLine(record).toUtf8();
    const char* colour = nullptr;
    if (m_colour) {
        // Info matches no branch and stays uncoloured.
        if (int(record.level) >= int(LogLevel::Severe))
            colour = "\x1b[31m";
        else if (int(record.level) >= int(LogLevel::Warning))
            colour = "\x1b[33m";
        else if (int(record.level) < int(LogLevel::Info))
            colour = "\x1b[90m";
    }
    if (colour)
        std::fprintf(stdout, "%s%s\x1b[0m\n", colour, line.constData());
    else
        std::fprintf(stdout, "%s\n", line.constData());
    // Output to a pipe is buffered in blocks; flushing passes each line on at once.
    std::fflush(stdout);
}
