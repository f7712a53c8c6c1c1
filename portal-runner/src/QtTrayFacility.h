#pragma once
// The portal's menu-bar icon on Linux: an icon in the desktop's system tray (where it has one).
// Template icons are drawn as they are: a tray has no menu-bar colour to take.

#include "portal/src/services/TrayFacility.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

class QtTrayFacility : public TrayFacility {
    Q_OBJECT
public:
    explicit QtTrayFacility(QObject* parent = nullptr);
    ~QtTrayFacility() override;

    void setIcon(const QString& asset, bool asTemplate) override;
    void setToolTip(const QString& text) override;
    void destroy() override;
    void popUpContextMenu() override;

    bool isShown() const;
    QString toolTip() const;

private:
    void ensureIcon();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};
