#include "portal-runner/src/MenuShortcuts.h"
#include "portal-runner/src/InstallLock.h"

MenuShortcuts::MenuShortcuts(Kiosk::Menu& menu, QWindow* window, std::function<void(Kiosk::MenuItem::Action)> action,
                             QObject* parent)
    : QObject(parent), m_window(window), m_action(std::move(action))
{
    const auto items = InstallLock::menuItems(&menu);
    for (Kiosk::MenuItem* item : items) {
        bind(item);
        connect(item, &Kiosk::MenuItem::keyEquivalentChanged, this, [this, item] { bind(item); });
    }
}

void MenuShortcuts::bind(Kiosk::MenuItem* item)
{
    if (QPointer<QShortcut> old = m_shortcuts.take(item))
        delete old.data();
    if (!m_window || item->keyEquivalent().isEmpty())
        return;
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+") + item->keyEquivalent().toUpper()), m_window.data());
    const Kiosk::MenuItem::Action action = item->action();
    connect(shortcut, &QShortcut::activated, this, [this, action] {
        if (m_action)
            m_action(action);
    });
    m_shortcuts.insert(item, shortcut);
}

QKeySequence MenuShortcuts::shortcutOf(const Kiosk::MenuItem* item) const
{
    const QPointer<QShortcut> shortcut = m_shortcuts.value(item);
    return shortcut ? shortcut->key() : QKeySequence();
}
