#pragma once
// The app-wide holder of the latest App Store invitations; the top bar's button and the
// invitation panel listen to it.

#include "portal/src/models/VppInvitesModel.h"

#include <QObject>
#include <QVariantList>

class VppInvites : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveInvitations READ hasActiveInvitations NOTIFY changed)
    // The panel's rows in their order: {organizationName, inviteUrl}.
    Q_PROPERTY(QVariantList activeInvitations READ activeInvitations NOTIFY changed)
    Q_PROPERTY(QVariantList retiredOrganizations READ retiredOrganizations NOTIFY changed)
public:
    using QObject::QObject;

    const VppInvitesModel& model() const { return m_model; }
    bool hasActiveInvitations() const { return !m_model.activeInvitations.isEmpty(); }
    QVariantList activeInvitations() const { return rows(m_model.activeInvitations); }
    QVariantList retiredOrganizations() const { return rows(m_model.retiredOrganizations); }
    // Sorts both lists by lower-case organisation name, stores the model and tells the listeners.
    void update(VppInvitesModel model);

Q_SIGNALS:
    void changed();

private:
    static QVariantList rows(const QList<VppOrganization>& organizations);
    VppInvitesModel m_model = emptyVppInvites();
};
