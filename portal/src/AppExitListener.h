#pragma once
// Holds back the application's quit (the operating system's request or a quit from the runner)
// until the portal has finished its own exit work, then lets it go through. The exit work is
// bounded: when it has not finished after timeoutMs the quit goes on anyway, so a runner that
// never answers cannot keep the process alive. Lives on the application object's thread.

#include <QObject>
#include <QPointer>

#include <functional>

class AppExitListener : public QObject {
    Q_OBJECT
public:
    // onExitRequested gets a callback to run when its work is done.
    // quit ends the application once allowed (QCoreApplication::exit when none); target is
    // the object whose quit events are held (the application when none).
    AppExitListener(std::function<void(std::function<void()> allowExit)> onExitRequested, int timeoutMs = 5000,
                    std::function<void()> quit = {}, QObject* target = nullptr);
    ~AppExitListener() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void allowExit();

    std::function<void(std::function<void()>)> m_onExitRequested;
    int m_timeoutMs;
    std::function<void()> m_quit;
    QPointer<QObject> m_target;
    bool m_pending = false;
    bool m_allowed = false;
};
