/*
 * Implements the hooks that the singleton templates call when a service is made, installed,
 * destroyed or asked for at the wrong time. Creation and destruction are passed to an optional
 * observer, while irregular cases are logged. Only a missing required service ends the process.
 */
#include "core/foundation/HXSingleton.h"

#include "core/foundation/Logger.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace HX {

namespace {
std::atomic<SingletonObserver> s_observer{nullptr};
} // namespace

void setSingletonObserverForTests(SingletonObserver observer)
{
    s_observer = observer;
}

void OnInitSingleton(const char* typeName)
{
    // Loaded once, so the pointer tested is the one called even if another thread changes it in
    // between.
    if (SingletonObserver observer = s_observer.load())
        observer(typeName, true);
}

void OnDestroySingleton(const char* typeName)
{
    if (SingletonObserver observer = s_observer.load())
        observer(typeName, false);
}

void OnInstallSingleton(const std::type_info& type, bool lazyAlreadyMade)
{
    if (lazyAlreadyMade)
        LOG_WARN("Installing a %1 while one made on first use exists: the process has two of them", getClassNameImpl(type));
}

void OnLateSingleton(const std::type_info& type)
{
    LOG_WARN("A %1 was asked for after its installed one was taken down: a second one is made", getClassNameImpl(type));
}

void OnMissingSingleton(const std::type_info& type)
{
    const QString name = getClassNameImpl(type);
    LOG_FATAL("[HXSingleton] %1 was asked for before the start-up installed it: aborting", name);
    std::fprintf(stderr, "FATAL: [HXSingleton] %s was asked for before the start-up installed it: aborting\n",
                 qPrintable(name));
    // Needed before abort(), which does not promise to flush open streams.
    std::fflush(stderr);
    std::abort();
}

void OnInitTestQObject(QObject* object)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main thread to move to; thread objects stay where
    // they are.
    if (!app || qobject_cast<QThread*>(object))
        return;
    QThread* mainThread = app->thread();
    QThread* current = object->thread();
    if (current == mainThread)
        return;
    // Read before the move, after which the object would report the main thread.
    const QString threadClass = current ? getClassName(current) : QString();
    const QString threadName = current ? current->objectName() : QString();
    object->moveToThread(mainThread);
    LOG_WARN("Moving %1 singleton from %2:%3 to the main thread", getClassName(object), threadClass, threadName);
}

} // namespace HX
