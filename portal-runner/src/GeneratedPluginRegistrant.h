#pragma once
// The plug-in services the portal uses, registered with the host once the window is set up.
// Each plug-in gets a registrar under its own class name; through it a plug-in hands the portal
// a service (App finds it in its DependencyContainer). Most of the nine kinds are served inside
// App by Qt itself (notifications, positioning, configuration, package and screen information,
// preferences, links, the window); the runner adds the menu-bar icon.

#include "portal/src/DependencyContainer.h"

#include <QString>
#include <QStringList>

#include <memory>

class PluginRegistrar {
public:
    PluginRegistrar(QString pluginName, DependencyContainer& container)
        : m_pluginName(std::move(pluginName)), m_container(container)
    {
    }
    const QString& pluginName() const { return m_pluginName; }
    template <typename T>
    void publish(std::shared_ptr<T> service)
    {
        m_container.put<T>(std::move(service));
    }

private:
    QString m_pluginName;
    DependencyContainer& m_container;
};

// The host's side: one registrar per plug-in, in the order they were asked for.
class PluginRegistry {
public:
    explicit PluginRegistry(DependencyContainer& container = DependencyContainer::instance()) : m_container(container) {}
    PluginRegistrar registrarForPlugin(const QString& pluginName)
    {
        m_registered.append(pluginName);
        return PluginRegistrar(pluginName, m_container);
    }
    const QStringList& registeredPlugins() const { return m_registered; }

private:
    DependencyContainer& m_container;
    QStringList m_registered;
};

// Local notifications, geolocation, managed app configuration, package information, screen
// information, shared preferences, tray icon, URL opening, window management, in this order.
void RegisterGeneratedPlugins(PluginRegistry& registry);
