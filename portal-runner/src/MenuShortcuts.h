#pragma once
// The main menu's key equivalents as keyboard shortcuts of a window (Ctrl with the key, as
// Linux desktops write what macOS binds to Command). An item whose key equivalent is emptied
// loses its shortcut until the key comes back.

#include "portal-runner/platform/Menu.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QWindow>

#include <functional>

class MenuShortcuts : public QObject {
    Q_OBJECT
public:
    // action runs the item's action; the menu and window must outlive this object or end first.
    MenuShortcuts(Kiosk::Menu& menu, QWindow* window, std::function<void(Kiosk::MenuItem::Action)> action,
                  QObject* parent = nullptr);

    // The shortcut currently bound for item (empty when none).
    QKeySequence shortcutOf(const Kiosk::MenuItem* item) const;

private:
    void bind(Kiosk::MenuItem* item);

    QPointer<QWindow> m_window;
    std::function<void(Kiosk::MenuItem::Action)> m_action;
    QHash<const Kiosk::MenuItem*, QPointer<QShortcut>> m_shortcuts;
};
