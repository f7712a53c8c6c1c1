#pragma once
// The process-wide services: HX::HXSingleton<T>::instance() returns the object that the
// daemon's start-up installed for T, or else creates T on first use (exactly once, even when
// several threads ask at the same time) and destroys it at process exit with the other static
// objects, in reverse order of creation. A QObject singleton is moved to the main thread once
// the application object exists, whichever thread asked for it first.
//
// HX::InstalledSingleton<T> owns a T that the start-up built and installs it for as long as it
// lives: the start-up decides when each service comes and goes, and callers keep instance().
// A process whose start-up owns T says so with requireInstalled(): from then on a lookup of T
// before the first install is a fault of the start-up's order, not a reason to make a second
// object, and ends the process (OnMissingSingleton).

#include <QObject>

#include <atomic>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace HX {

// Called after a singleton has been constructed or installed and before it is destroyed or
// uninstalled; they only tell the observer that a test set.
void OnInitSingleton(const char* typeName);
void OnDestroySingleton(const char* typeName);
// An installed object next to a lazy one already made: two instances of one service (one WARN).
void OnInstallSingleton(const std::type_info& type, bool lazyAlreadyMade);
// A lazy object made after the installed one was taken away: a call that came too late (one WARN).
void OnLateSingleton(const std::type_info& type);
// Moves a QObject singleton that lives outside the main thread into it (one WARN line).
void OnInitTestQObject(QObject* object);
// A required service asked for before it was installed: one FATAL line naming it (also on
// stderr, the log may not be open yet), then abort().
[[noreturn]] void OnMissingSingleton(const std::type_info& type);

// Tests: told of every OnInitSingleton (made = true) and OnDestroySingleton; nullptr for none.
using SingletonObserver = void (*)(const char* typeName, bool made);
void setSingletonObserverForTests(SingletonObserver observer);

template <typename T>
class HXSingleton {
public:
    static T* instance()
    {
        if (T* installed = s_installed.load(std::memory_order_acquire))
            return installed;
        if (s_required.load(std::memory_order_acquire) && !s_uninstalled.load())
            OnMissingSingleton(typeid(T));
        return lazy();
    }

    // From now on this process gets T only from install(): instance() before the first install
    // ends the process. After the installed one is taken down, a late call still gets the lazy
    // object (with its WARN), so a process on its way out is not ended by a straggler.
    static void requireInstalled() { s_required.store(true, std::memory_order_release); }

    // The object instance() would return, without making one; null when there is none yet.
    static T* existing()
    {
        if (T* installed = s_installed.load(std::memory_order_acquire))
            return installed;
        return s_lazy.load(std::memory_order_acquire);
    }

    // From now on instance() returns `object` (not owned); nullptr goes back to the lazy one.
    static void install(T* object)
    {
        if (object)
            OnInstallSingleton(typeid(T), s_lazy.load() != nullptr);
        else if (s_installed.load())
            s_uninstalled = true;
        s_installed.store(object, std::memory_order_release);
    }

private:
    static T* lazy()
    {
        // A throwing constructor leaves the static unconstructed: the next call tries again.
        // The hooks are made after the object and so destroyed before it.
        static T object;
        static const Hooks hooks;
        if constexpr (std::is_base_of_v<QObject, T>)
            OnInitTestQObject(&object);
        s_lazy.store(&object, std::memory_order_release);
        return &object;
    }

    // The object itself stays of type T, so that its run-time type names the service.
    struct Hooks {
        Hooks()
        {
            if (s_uninstalled)
                OnLateSingleton(typeid(T));
            OnInitSingleton(typeid(T).name());
        }
        ~Hooks() { OnDestroySingleton(typeid(T).name()); }
    };

    static inline std::atomic<T*> s_installed{nullptr};
    static inline std::atomic<T*> s_lazy{nullptr};
    static inline std::atomic<bool> s_uninstalled{false};
    static inline std::atomic<bool> s_required{false};
};

// Owns one T and installs it as HXSingleton<T> from adopt() to its destruction. The object is
// destroyed while still installed: what its members' destructors ask for is still it.
template <typename T>
class InstalledSingleton {
public:
    InstalledSingleton() = default;
    ~InstalledSingleton()
    {
        if (!m_object)
            return;
        OnDestroySingleton(typeid(T).name());
        m_object.reset();
        HXSingleton<T>::install(nullptr);
    }
    InstalledSingleton(const InstalledSingleton&) = delete;
    InstalledSingleton& operator=(const InstalledSingleton&) = delete;

    // Once per holder; a null object installs nothing.
    void adopt(std::unique_ptr<T> object)
    {
        if (m_object || !object)
            return;
        m_object = std::move(object);
        HXSingleton<T>::install(m_object.get());
        OnInitSingleton(typeid(T).name());
    }

    T* get() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }

private:
    std::unique_ptr<T> m_object;
};

} // namespace HX
