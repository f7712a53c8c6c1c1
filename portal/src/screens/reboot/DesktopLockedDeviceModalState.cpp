#include "portal/src/screens/reboot/DesktopLockedDeviceModalState.h"

#include "portal/src/api/ServerApiException.h"
#include "portal/src/utils/ScreenText.h"
#include "portal/src/utils/UnexpectedFailure.h"

#include <QPointer>
#include <QUrl>

namespace {

const ScreenText L1{"Device Missing", "Appareil recherché", "Gerät vermisst"};
const ScreenText L2{"Device Locked", "Appareil verrouillé", "Gerät gesperrt"};
const ScreenText L3{"This device has been reported missing.", "Cet appareil est signalé perdu",
                    "Dieses Gerät wurde als vermisst gemeldet."};
const ScreenText L4{"Self-service Kiosk is not available.", "Les applications en self-service ne sont pas disponibles.",
                    "Der Selbstbedienungskiosk ist derzeit nicht erreichbar."};
const ScreenText L5{"Please contact your administrator.", "Veuillez contacter votre administrateur.",
                    "Bitte kontaktieren Sie Ihren Administrator."};
const ScreenText L6{"This device is currently locked.", "Cet appareil est verrouillé.", "Dieses Gerät ist derzeit gesperrt."};
const ScreenText L7{"Please call this number:", "Veuillez contacter ce numéro :", "Bitte rufen Sie diese Nummer an:"};

} // namespace

DesktopLockedDeviceModalState::DesktopLockedDeviceModalState(bool missing, ServerApi& api, const Translate& translate,
                                                             QObject* parent)
    : QObject(parent), m_missing(missing), m_api(api), m_translate(translate)
{
}

void DesktopLockedDeviceModalState::open()
{
    if (!m_missing)
        return;
    QPointer<DesktopLockedDeviceModalState> self(this);
    m_api.getOrganizationInformation([self](const Outcome<OrganizationInformationModel>& information) {
        if (!self)
            return;
        if (information.ok()) {
            const OrganizationInformationModel& got = information.get();
            self->m_organization = {got.lostModeMessage.trimmed(), got.lostModeFootnote.trimmed(), got.phone.trimmed()};
            Q_EMIT self->changed();
        } else if (!information.failedWith<ServerApiException>() && !information.failedWith<ServerApiCancelledException>()) {
            logUnexpectedFailure(QStringLiteral("[Locked Device] "),
                                 QStringLiteral("Failed to get the organization information"), information.error());
        }
    });
}

QString DesktopLockedDeviceModalState::icon() const
{
    return m_missing ? QStringLiteral("assets/icons/query.svg") : QStringLiteral("assets/icons/locked.svg");
}

QString DesktopLockedDeviceModalState::title() const
{
    return (m_missing ? L1 : L2).in(m_translate);
}

QString DesktopLockedDeviceModalState::body() const
{
    const QChar blank(QLatin1Char(' '));
    if (!m_missing)
        return L6.in(m_translate) + blank + L4.in(m_translate);
    if (!m_organization.lostModeMessage.isEmpty())
        return m_organization.lostModeMessage;
    return L3.in(m_translate) + blank + L4.in(m_translate) + blank + L5.in(m_translate);
}

QString DesktopLockedDeviceModalState::phoneLabel() const
{
    return L7.in(m_translate);
}

QString DesktopLockedDeviceModalState::footnote() const
{
    return m_missing ? m_organization.lostModeFootnote : L5.in(m_translate);
}

QString DesktopLockedDeviceModalState::phoneUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(m_organization.phone);
    return url.toString(QUrl::FullyEncoded);
}
