#pragma once
// Tells when this user's login session stops or starts being the active one (another user was
// switched to, or this one came back). Linux: the session's "Active" property in logind.

#include <QObject>

#include <memory>

namespace Kiosk {

class SessionMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // logind on the system bus; a monitor that never signals when logind cannot be reached.
    static std::unique_ptr<SessionMonitor> createDefault();

Q_SIGNALS:
    void sessionDidResignActive();
    void sessionDidBecomeActive();
};

} // namespace Kiosk
