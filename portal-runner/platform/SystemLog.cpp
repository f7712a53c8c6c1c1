#include "portal-runner/platform/SystemLog.h"

#include <QMutex>

#include <syslog.h>

namespace Kiosk {
namespace {

QMutex s_mutex;
std::function<void(const QString&)>& sink()
{
    static std::function<void(const QString&)> value;
    return value;
}

} // namespace

void systemLog(const QString& line)
{
    {
        QMutexLocker lock(&s_mutex);
        if (sink()) {
            sink()(line);
            return;
        }
    }
    static const bool opened = [] {
        openlog("Halvex Kiosk", LOG_PID | LOG_PERROR, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

void setSystemLogSinkForTests(std::function<void(const QString&)> value)
{
    QMutexLocker lock(&s_mutex);
    sink() = std::move(value);
}

} // namespace Kiosk
