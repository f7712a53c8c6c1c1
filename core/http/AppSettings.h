#pragma once
// Local settings of the server and administration programs: whether HTTP goes through the
// system's proxies and the stored proxy credentials, kept encrypted with the database key.
// The daemon calls none of this. Every access uses its own QSettings object.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QSettings>
#include <QString>

#include <memory>

// The application object's name, or the base name of the program when that is empty.
QString appName();

class AppSettings {
public:
    AppSettings() = delete;

    // System scope for the server program "duduvorid", user scope otherwise.
    static std::unique_ptr<QSettings> settings();
    // True when "useSystemProxySettings" is absent.
    static bool useSystemProxySettings();
    // Installs a SystemWideProxyFactory with the stored credentials, or the given ones when
    // none are stored; nothing when the system proxies are not to be used.
    static void setupProxies(const gpb_server::ProxyAuthentications& credentials, bool encrypted);
    // The key-file errors of the database key reach the caller.
    static gpb_server::ProxyAuthentications readFromSettings(bool encrypted, bool* ok);
    static gpb_server::ProxyAuthentications readFromSettings(const QString& keyFile);
    // Always written encrypted; an empty list removes the stored one.
    static void writeToSettings(const gpb_server::ProxyAuthentications& credentials, bool encrypted);
};
