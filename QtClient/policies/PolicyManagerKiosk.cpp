// Portal branding: "settings.json" and the image files beside it, read by the portal at logon.
#include "QtClient/policies/PolicyManager.h"

#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// Brings one key in line with the payload: a field the payload has is written, a field it lacks is
// removed. changed is set on a real difference and never reset, so one flag can collect the
// outcome of several calls.
template <typename T>
void updateSettingsField(QJsonObject& settings, const QString& key, const KioskPayload& payload,
                         const std::function<bool(const KioskPayload&)>& has,
                         const std::function<T(const KioskPayload&)>& get, bool& changed)
{
    if (has(payload)) {
        const T value = get(payload);
        // The contains test matters because a missing key converts to false or an empty string;
        // without it a payload value of false would look already stored and never be written.
        if (settings.contains(key) && settings.value(key).toVariant().value<T>() == value)
            return;
        settings.insert(key, value);
        changed = true;
    } else if (settings.contains(key)) {
        settings.remove(key);
        changed = true;
    }
}

// The payload carries the image as base64 text, which is plain ASCII, so the Latin-1 conversion
// loses nothing. A failed write is logged and the caller goes on.
void writeImage(const QString& path, const QString& base64, const char* operation)
{
    if (!HX::SafeFile::write(path, QByteArray::fromBase64(base64.toLatin1()), 0644))
        LOG_FATAL("[%1] Cannot open file for writing: %2", operation, path);
}

} // namespace

// The environment variable wins when it is set and not empty. The images live in the folder of
// whatever path comes back, so overriding it moves them too.
QString PolicyManager::kioskSettingsPath()
{
    const QString configured = qEnvironmentVariable("HXCLD_KIOSK_SETTINGS_PATH");
    if (!configured.isEmpty())
        return configured;
    return HX::systemPath(
        QStringLiteral("/usr/local/sbin/Halvex.app/Contents/MacOS/Halvex Kiosk.app/Contents/custom/settings.json"));
}

// A null payload means that no policy applies and removes the settings file. Otherwise the
// settings are merged, then the two images are handled on their own, whether or not the settings
// changed.
void PolicyManager::applyKioskPolicy(const KioskPayload* payload)
{
    const QString path = kioskSettingsPath();
    if (payload == nullptr) {
        if (QFileInfo::exists(path)) {
            LOG_INFO("[%1] No Kiosk policy associated. Deleting %2", "applyKioskPolicy", path);
            QFile::remove(path);
        }
        return;
    }

    const QDir folder = QFileInfo(path).absoluteDir();
    if (!folder.exists())
        QDir().mkdir(folder.absolutePath()); // one level: the bundle itself must be there

    // The merge starts from what is on disk, so keys not handled below survive. A missing or
    // unparsable file yields an empty object, and the settings are then built from the payload
    // alone.
    QJsonObject settings;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
        settings = QJsonDocument::fromJson(existing.readAll()).object();
    existing.close();

    bool changed = false;
    updateSettingsField<QString>(settings, QStringLiteral("kiosk_app_name"), *payload, &KioskPayload::has_app_name,
                                 &KioskPayload::app_name, changed);
    updateSettingsField<QString>(settings, QStringLiteral("kiosk_app_logo_filename"), *payload,
                                 &KioskPayload::has_app_logo_filename, &KioskPayload::app_logo_filename, changed);
    updateSettingsField<QString>(settings, QStringLiteral("primary_color"), *payload, &KioskPayload::has_theme_color,
                                 &KioskPayload::theme_color, changed);
    updateSettingsField<bool>(settings, QStringLiteral("use_color_tray_icon"), *payload,
                              &KioskPayload::has_use_color_tray_icon, &KioskPayload::use_color_tray_icon, changed);
    updateSettingsField<QString>(settings, QStringLiteral("win_shortcut_icon_filename"), *payload,
                                 &KioskPayload::has_win_shortcut_icon_filename, &KioskPayload::win_shortcut_icon_filename,
                                 changed);
    // With nothing changed the file is left untouched, so applying the same policy repeatedly does
    // not rewrite it.
    if (changed) {
        if (HX::SafeFile::write(path, QJsonDocument(settings).toJson(QJsonDocument::Indented), 0644))
            LOG_INFO("[%1] Kiosk settings were updated from policy and will be applied at next logon",
                     "updateSettingsFile");
        else
            LOG_FATAL("[%1] Cannot open file for writing: %2", "updateSettingsFile", path);
    }

    // The logo needs both its data and its file name in the payload; if either is missing, an
    // image left by an earlier policy is deleted.
    const QString logo = folder.filePath(QStringLiteral("logo_image"));
    if (payload->has_app_logo() && payload->has_app_logo_filename())
        writeImage(logo, payload->app_logo(), "updateLogoFile");
    else if (QFileInfo::exists(logo))
        QFile::remove(logo);

    // Same rule as for the logo: data and name together write the icon, anything less removes it.
    const QString shortcut = folder.filePath(QStringLiteral("shortcut.ico"));
    if (payload->has_win_shortcut_icon() && payload->has_win_shortcut_icon_filename())
        writeImage(shortcut, payload->win_shortcut_icon(), "updateShortcutFile");
    else if (QFileInfo::exists(shortcut))
        QFile::remove(shortcut);
}
