#pragma once
// The app-wide holder of the latest App Store invitations; the top bar's button and the
// invitation panel listen to it.

#include "portal/src/models/VppInvitesModel.h"

#include <QObject>

class VppInvites : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveInvitations READ hasActiveInvitations NOTIFY changed)
public:
    using QObject::QObject;

    const VppInvitesModel& model() const { return m_model; }
    bool hasActiveInvitations() const { return !m_model.activeInvitations.isEmpty(); }
    // Sorts both lists by lower-case organisation name, stores the model and tells the listeners.
    void update(VppInvitesModel model);

Q_SIGNALS:
    void changed();

private:
    VppInvitesModel m_model = emptyVppInvites();
};
