#pragma once
// The application's main menu as data: items with a title, an action, a key equivalent (the
// shortcut's key, empty for none) and an optional submenu. The runner binds the key
// equivalents to shortcuts of its window; a change of one is signalled.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace Kiosk {

class Menu;

class MenuItem : public QObject {
    Q_OBJECT
public:
    enum class Action { None, Terminate };

    MenuItem(QString title, Action action, QString keyEquivalent, QObject* parent = nullptr)
        : QObject(parent), m_title(std::move(title)), m_action(action), m_keyEquivalent(std::move(keyEquivalent))
    {
    }

    const QString& title() const { return m_title; }
    Action action() const { return m_action; }
    const QString& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key)
    {
        if (key == m_keyEquivalent)
            return;
        m_keyEquivalent = key;
        Q_EMIT keyEquivalentChanged();
    }
    Menu* submenu() const { return m_submenu; }
    // The submenu becomes a child of the item.
    void setSubmenu(Menu* submenu);

Q_SIGNALS:
    void keyEquivalentChanged();

private:
    QString m_title;
    Action m_action;
    QString m_keyEquivalent;
    Menu* m_submenu = nullptr;
};

class Menu : public QObject {
    Q_OBJECT
public:
    explicit Menu(QString title = QString(), QObject* parent = nullptr) : QObject(parent), m_title(std::move(title)) {}

    const QString& title() const { return m_title; }
    const QList<MenuItem*>& items() const { return m_items; }
    // The menu owns the item.
    MenuItem* addItem(const QString& title, MenuItem::Action action = MenuItem::Action::None,
                      const QString& keyEquivalent = QString())
    {
        auto* item = new MenuItem(title, action, keyEquivalent, this);
        m_items.append(item);
        return item;
    }

private:
    QString m_title;
    QList<MenuItem*> m_items;
};

inline void MenuItem::setSubmenu(Menu* submenu)
{
    if (submenu)
        submenu->setParent(this);
    m_submenu = submenu;
}

} // namespace Kiosk
