#pragma once
// The content of the dialog shown instead of the catalogue while the device is locked or
// reported missing (DesktopLockedDeviceModalContent). For a missing device it asks the daemon
// for the organisation's lost-mode texts; without them the fixed texts stand.

#include "portal/src/api/ServerApi.h"
#include "portal/src/utils/Translate.h"

#include <QObject>

class DesktopLockedDeviceModalState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool missing READ missing CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool showsPhone READ showsPhone NOTIFY changed)
    Q_PROPERTY(QString phoneLabel READ phoneLabel CONSTANT)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(bool showsFootnote READ showsFootnote NOTIFY changed)
    Q_PROPERTY(QString footnote READ footnote NOTIFY changed)

public:
    DesktopLockedDeviceModalState(bool missing, ServerApi& api, const Translate& translate, QObject* parent = nullptr);

    // Fetches the organisation information of a missing device.
    void open();

    bool missing() const { return m_missing; }
    QString icon() const;
    QString title() const;
    QString body() const;
    bool showsPhone() const { return m_missing && !m_organization.phone.isEmpty(); }
    QString phoneLabel() const;
    QString phone() const { return m_organization.phone; }
    bool showsFootnote() const { return !m_missing || !m_organization.lostModeFootnote.isEmpty(); }
    QString footnote() const;
    // The "tel" link of the phone number.
    Q_INVOKABLE QString phoneUrl() const;

Q_SIGNALS:
    void changed();

private:
    bool m_missing;
    ServerApi& m_api;
    const Translate& m_translate;
    OrganizationInformationModel m_organization;
};
