#pragma once
// The runner's install lock: while it is held the portal's window covers every screen and the
// user can neither quit the portal nor work in other applications. locked() tells whether the
// portal has asked for it (set before the call goes out).

#include "portal/src/utils/Outcome.h"

#include <QObject>

class InstallLockService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
public:
    using QObject::QObject;
    // done runs once the runner has answered.
    virtual void lock(Completion<NoValue> done = {}) = 0;
    virtual void unlock(Completion<NoValue> done = {}) = 0;
    bool locked() const { return m_locked; }

Q_SIGNALS:
    void lockedChanged(bool locked);

protected:
    void setLocked(bool locked)
    {
        if (m_locked == locked)
            return;
        m_locked = locked;
        Q_EMIT lockedChanged(locked);
    }

private:
    bool m_locked = false;
};
