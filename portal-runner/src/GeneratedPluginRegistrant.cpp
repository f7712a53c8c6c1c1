#include "portal-runner/src/GeneratedPluginRegistrant.h"
#include "portal-runner/src/QtTrayFacility.h"

#include <QGuiApplication>

namespace {

// Served inside App by Qt; registered so the host knows every plug-in the portal relies on.
struct ServedByApp {
    static void registerWith(PluginRegistrar&) {}
};

struct TrayIconPlugin {
    static void registerWith(PluginRegistrar& registrar)
    {
        registrar.publish<TrayFacility>(std::make_shared<QtTrayFacility>());
    }
};

} // namespace

void RegisterGeneratedPlugins(PluginRegistry& registry)
{
    auto with = [&registry](const char* name, void (*registerWith)(PluginRegistrar&)) {
        PluginRegistrar registrar = registry.registrarForPlugin(QString::fromLatin1(name));
        registerWith(registrar);
    };
    with("LocalNotificationsPlugin", &ServedByApp::registerWith);
    with("GeolocationPlugin", &ServedByApp::registerWith);
    with("ManagedAppConfigurationPlugin", &ServedByApp::registerWith);
    with("PackageInfoPlugin", &ServedByApp::registerWith);
    with("ScreenInfoPlugin", &ServedByApp::registerWith);
    with("SharedPreferencesPlugin", &ServedByApp::registerWith);
    with("TrayIconPlugin", &TrayIconPlugin::registerWith);
    with("UrlOpeningPlugin", &ServedByApp::registerWith);
    with("WindowManagementPlugin", &ServedByApp::registerWith);
}
