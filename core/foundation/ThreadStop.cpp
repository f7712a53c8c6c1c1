#include "core/foundation/ThreadStop.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace HX::ThreadStop {

namespace {

QMutex& leftLock()
{
    static QMutex lock;
    return lock;
}

// Never destroyed: the objects in it must outlive every static destructor too.
QList<QThread*>& leftList()
{
    static auto* list = new QList<QThread*>;
    return *list;
}

QString threadName(const QThread& thread)
{
    const QString name = thread.objectName();
    return name.isEmpty() ? QStringLiteral("its thread") : QStringLiteral("thread \"%1\"").arg(name);
}

} // namespace

bool stop(QThread& thread, QDeadlineTimer deadline, const char* name)
{
    if (thread.isFinished() || !thread.isRunning())
        return true;
    QElapsedTimer waited;
    waited.start();
    thread.requestInterruption();
    thread.quit();
    if (thread.wait(deadline))
        return true;
    LOG_WARN("[%1] %2 did not stop within %3ms; left running", name, threadName(thread), waited.elapsed());
    return false;
}

bool stop(QThread& thread, std::chrono::milliseconds bound, const char* name)
{
    return stop(thread, QDeadlineTimer(bound.count(), Qt::PreciseTimer), name);
}

void leave(QThread* thread)
{
    if (!thread)
        return;
    // A parent deletes its children when it goes; this object must not go.
    if (thread->parent())
        thread->setParent(nullptr);
    QMutexLocker lock(&leftLock());
    if (!leftList().contains(thread))
        leftList().append(thread);
}

bool finish(QThread* thread, std::chrono::milliseconds bound, const char* name)
{
    if (!thread)
        return true;
    if (!stop(*thread, bound, name)) {
        leave(thread);
        return false;
    }
    delete thread;
    return true;
}

void stopInDestructor(QThread& self, std::chrono::milliseconds bound, const char* name)
{
    if (stop(self, bound, name))
        return;
    const int code = isShutdownRequested() ? 0 : 1;
    LOG_FATAL("[%1] %2 cannot be left running while its object is destroyed; the process ends now (exit code %3)", name,
              threadName(self), code);
    std::fflush(nullptr);
    std::_Exit(code);
}

QList<QThread*> leftThreads()
{
    QMutexLocker lock(&leftLock());
    return leftList();
}

} // namespace HX::ThreadStop
