#include "core/foundation/HXSingleton.h"

#include "core/foundation/Logger.h"

#include <QCoreApplication>
#include <QThread>

namespace HX {

void OnInitSingleton(const char*)
{
}

void OnDestroySingleton(const char*)
{
}

void OnInitTestQObject(QObject* object)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || qobject_cast<QThread*>(object))
        return;
    QThread* mainThread = app->thread();
    QThread* current = object->thread();
    if (current == mainThread)
        return;
    const QString threadClass = current ? getClassName(current) : QString();
    const QString threadName = current ? current->objectName() : QString();
    object->moveToThread(mainThread);
    LOG_WARN("Moving %1 singleton from %2:%3 to the main thread", getClassName(object), threadClass, threadName);
}

} // namespace HX
