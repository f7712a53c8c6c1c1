#pragma once
// The payload classes of a device policy. Getters convert on read: a payload holds whatever
// keys and value types the server sent.

#include "core/services/PolicyPayload.h"

#include <QMap>
#include <QStringList>

#define HX_POLICY_PAYLOAD_ID(id)                                                                   \
    static QString _bundleId() { return QStringLiteral(id); }                                      \
    QString bundleId() const override { return _bundleId(); }

class PolicyGeneralPayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.policy.general")
    QString name() const { return text(QStringLiteral("name")); }
    void set_name(const QString& name) { m_fields.insert(QStringLiteral("name"), name); }
};

class DDMGeneralPayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.ddm.general")
    QString name() const { return text(QStringLiteral("name")); }
};

class DDMAssetGeneralPayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.ddm.asset.general")
    QString name() const { return text(QStringLiteral("name")); }
};

class GeofencePayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.policy.geofence")
};

// Portal branding. A presence test is true for a key present with any value.
class KioskPayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.policy.river2")
    QString app_name() const { return text(QStringLiteral("app_name")); }
    bool has_app_name() const { return has(QStringLiteral("app_name")); }
    void set_app_name(const QString& name) { m_fields.insert(QStringLiteral("app_name"), name); }
    QString app_logo() const { return text(QStringLiteral("app_logo")); }
    bool has_app_logo() const { return has(QStringLiteral("app_logo")); }
    QString app_logo_filename() const { return text(QStringLiteral("app_logo_filename")); }
    bool has_app_logo_filename() const { return has(QStringLiteral("app_logo_filename")); }
    QString theme_color() const { return text(QStringLiteral("theme_color")); }
    bool has_theme_color() const { return has(QStringLiteral("theme_color")); }
    bool use_color_tray_icon() const { return m_fields.value(QStringLiteral("use_color_tray_icon")).toBool(); }
    bool has_use_color_tray_icon() const { return has(QStringLiteral("use_color_tray_icon")); }
    QString win_shortcut_icon() const { return text(QStringLiteral("win_shortcut_icon")); }
    bool has_win_shortcut_icon() const { return has(QStringLiteral("win_shortcut_icon")); }
    QString win_shortcut_icon_filename() const { return text(QStringLiteral("win_shortcut_icon_filename")); }
    bool has_win_shortcut_icon_filename() const { return has(QStringLiteral("win_shortcut_icon_filename")); }
};

class BlockerScriptPayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.policy.blocker_script")
    QString script() const { return text(QStringLiteral("script")); }
    QString scriptExtension() const { return text(QStringLiteral("scriptExtension")); }
    QStringList arguments() const { return m_fields.value(QStringLiteral("arguments")).toStringList(); }
    // Each value converted to text, in key order.
    QMap<QString, QString> environment() const;
};

class SoftwareUpdatePayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.policy.software_update")
    bool isUnique() const override { return false; }
};

class PrivacyJustificationPayload : public PolicyPayload {
public:
    HX_POLICY_PAYLOAD_ID("com.halvex.policy.privacy_justification")
};

#undef HX_POLICY_PAYLOAD_ID
