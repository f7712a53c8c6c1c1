#pragma once
// The portal's main window as the screens drive it. With close prevention on, a close from the
// window's own controls reaches the listeners instead of closing the window (the home screen
// hides it, so the portal keeps running with its menu-bar icon).

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>

#include <functional>
#include <map>

class DesktopWindowManager : public QObject {
    Q_OBJECT
public:
    enum class Event { close, focus, blur, minimize, restore, resize, move };
    using Listener = std::function<void(Event)>;

    explicit DesktopWindowManager(QQuickWindow* window, QObject* parent = nullptr);
    ~DesktopWindowManager() override;

    void show();
    void focus();
    void close();
    void hide();
    void setTitle(const QString& title);
    void setPreventClose();
    bool isVisible() const;
    // A minimised window comes back to its normal state.
    void restore();
    bool isMinimized() const;

    int addListener(Listener listener);
    void removeListener(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notify(Event event);

    QPointer<QQuickWindow> m_window;
    // Compared as a plain object: events still arrive while ~QWindow runs (its hide), when the
    // object is no longer a QQuickWindow and the guarded pointer's cast would be undefined.
    QObject* m_watched = nullptr;
    bool m_preventClose = false;
    int m_nextId = 1;
    std::map<int, Listener> m_listeners;
};
