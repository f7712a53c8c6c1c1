#pragma once
// The process-wide services: HX::HXSingleton<T>::instance() creates T on first use (exactly once,
// even when several threads ask at the same time) and destroys it at process exit with the
// other static objects, in reverse order of creation. A QObject singleton is moved to the
// main thread once the application object exists, whichever thread asked for it first.

#include <QObject>

#include <type_traits>
#include <typeinfo>

namespace HX {

// Called after a singleton has been constructed and before it is destroyed; they do nothing.
void OnInitSingleton(const char* typeName);
void OnDestroySingleton(const char* typeName);
// Moves a QObject singleton that lives outside the main thread into it (one WARN line).
void OnInitTestQObject(QObject* object);

template <typename T>
class HXSingleton {
public:
    static T* instance()
    {
        // A throwing constructor leaves the static unconstructed: the next call tries again.
        // The hooks are made after the object and so destroyed before it.
        static T object;
        static const Hooks hooks;
        if constexpr (std::is_base_of_v<QObject, T>)
            OnInitTestQObject(&object);
        return &object;
    }

private:
    // The object itself stays of type T, so that its run-time type names the service.
    struct Hooks {
        Hooks() { OnInitSingleton(typeid(T).name()); }
        ~Hooks() { OnDestroySingleton(typeid(T).name()); }
    };
};

} // namespace HX
