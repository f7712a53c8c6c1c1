/*
 * Calls a functor periodically from a thread of its own: run() starts a timer there, each tick
 * reaches slotTimeout, and that asks the thread object for the functor.
 */
#include "core/relay/LoaderThread.h"

#include "core/foundation/Logger.h"
#include "core/relay/SignalHandlerLoader.h"
#include "core/transport/HxFunctorBase.h"

#include <QTimer>

#include <atomic>

namespace HX {

namespace {
std::atomic<int> g_intervalMs{2000};
}

LoaderThread::LoaderThread(QObject* parent, HxFunctorBase* functor) : QThread(parent), functor_(functor)
{
    setObjectName(QStringLiteral("Loader"));
}

LoaderThread::~LoaderThread()
{
    LOG_TRACE("~LoaderThread()");
    delete handler_;
}

void LoaderThread::setIntervalForTests(int msecs)
{
    g_intervalMs = msecs;
}

void LoaderThread::run()
{
    LOG_TRACE("enter HX::LoaderThread::run()");
    // Made here rather than in the constructor so that the handler belongs to the new thread and
    // its slot runs there; a later run reuses it.
    if (!handler_)
        handler_ = new SignalHandlerLoader(nullptr, this);
    // Being local, the timer dies in this thread once exec() returns.
    QTimer timer;
    timer.setInterval(g_intervalMs.load());
    QObject::connect(&timer, &QTimer::timeout, handler_, &SignalHandlerLoader::slotTimeout);
    timer.start();
    exec();
}

SignalHandlerLoader::SignalHandlerLoader(QObject* parent, LoaderThread* thread) : QObject(parent), thread_(thread) {}

void SignalHandlerLoader::slotTimeout()
{
    // A loader started without a functor has nothing to run.
    if (HxFunctorBase* functor = thread_->getFunctor())
        (*functor)(1, nullptr);
}

} // namespace HX
