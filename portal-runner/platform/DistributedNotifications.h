#pragma once
// Notifications that reach the other processes of the user's session, by name, without object
// or user information, delivered at once and without waiting for a listener. Linux: a signal
// on the session bus. Observers run on the main thread.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace Kiosk {

class DistributedNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void post(const QString& name) = 0;
    // The observer lives as long as this object.
    virtual void addObserver(const QString& name, std::function<void()> observer) = 0;

    static std::unique_ptr<DistributedNotifications> createDefault();
};

} // namespace Kiosk
