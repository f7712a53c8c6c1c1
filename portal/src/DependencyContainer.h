#pragma once
// The registry that hands the portal's services to the screens by type. Created once before
// the user interface starts; owns what it holds. Services registered with a factory are made
// on first request. User-interface thread only.

#include <QHash>

#include <functional>
#include <memory>
#include <typeindex>

class DependencyContainer {
public:
    static DependencyContainer& instance();

    template <typename T>
    void put(std::shared_ptr<T> service)
    {
        m_services.insert(std::type_index(typeid(T)), std::static_pointer_cast<void>(std::move(service)));
    }
    template <typename T>
    void putFactory(std::function<std::shared_ptr<T>()> factory)
    {
        m_factories.insert(std::type_index(typeid(T)), [factory] { return std::static_pointer_cast<void>(factory()); });
    }
    // Null when nothing of that type is registered.
    template <typename T>
    T* get()
    {
        const std::type_index key(typeid(T));
        auto found = m_services.find(key);
        if (found == m_services.end()) {
            const auto factory = m_factories.find(key);
            if (factory == m_factories.end())
                return nullptr;
            found = m_services.insert(key, (*factory)());
        }
        return static_cast<T*>(found->get());
    }
    void clear()
    {
        m_services.clear();
        m_factories.clear();
    }

private:
    QHash<std::type_index, std::shared_ptr<void>> m_services;
    QHash<std::type_index, std::function<std::shared_ptr<void>()>> m_factories;
};
