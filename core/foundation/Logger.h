#pragma once
// The one process-wide logger: free functions over process-wide state.
// Call sites test the level first and build the text only when the line will be written;
// the HX_LOG macros do exactly that.

#include "core/foundation/qstr.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <climits>
#include <string>

enum LogLevel : int {
    FATAL = 5,
    WARN = 7,
    INFO = 10,
    DEBUG = 99,
    TRACE = 101,
};

namespace hx_log_detail {
// The threshold while the logger runs, below every level once it has stopped: the level test
// at a call site is one relaxed load and one comparison. Constant-initialised, so usable from
// any static initialiser.
extern std::atomic<int> effectiveThreshold;
} // namespace hx_log_detail

// True when the logger has not stopped and the threshold is at least `level`.
inline bool dlog_level_enabled(int level)
{
    return hx_log_detail::effectiveThreshold.load(std::memory_order_relaxed) >= level;
}
void dlog_impl(LogLevel level, const QString& text);
void dlog_init(const QString& logFilePath, int threshold, bool console, std::string loggerName);
// Tests only, while no other thread logs: back to the state before any dlog_init (no file, no
// console, threshold DEBUG, the default rotation limits).
void dlog_reset_for_tests();
int dlog_set_threshold(int level);
int dlog_get_threshold();
// Tests only: sets the threshold and keeps it there, whatever the configuration or a command
// sets later, until released or reset; a test that reads its own log lines keeps them.
void dlog_hold_threshold_for_tests(int level);
void dlog_release_threshold_for_tests();
void setMaxLogFileSize(long long bytes);
long long maxLogFileSize();
void setMaxNumLogFiles(int count);
int maxNumLogFiles();
void dlog_write_sys_infos();
void qtMsgHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

#define HX_LOG(level, ...)                                    \
    do {                                                      \
        if (dlog_level_enabled(level))                        \
            dlog_impl(level, qstr(__VA_ARGS__));              \
    } while (0)

#define LOG_FATAL(...) HX_LOG(LogLevel::FATAL, __VA_ARGS__)
#define LOG_WARN(...) HX_LOG(LogLevel::WARN, __VA_ARGS__)
#define LOG_INFO(...) HX_LOG(LogLevel::INFO, __VA_ARGS__)
#define LOG_DEBUG(...) HX_LOG(LogLevel::DEBUG, __VA_ARGS__)
#define LOG_TRACE(...) HX_LOG(LogLevel::TRACE, __VA_ARGS__)
