#include "portal/src/KioskAppState.h"

#include "portal/src/screens/ConnectionCheck.h"

#include <QPointer>

KioskAppState::KioskAppState(ServerApi& api, std::unique_ptr<Translate> translate, UiSettingsModel uiSettings,
                             WindowOptions windowOptions, QObject* parent)
    : QObject(parent),
      m_api(api),
      m_translate(std::move(translate)),
      m_uiSettings(std::move(uiSettings)),
      m_theme(LightTheme(m_uiSettings.primaryColor).theme()),
      m_windowOptions(std::move(windowOptions))
{
    connect(&m_api, &ServerApi::updated, this, [this](ServerUpdate update) {
        Q_EMIT changed();
        if (update == ServerUpdate::appList)
            Q_EMIT appListUpdated();
    });
}

bool KioskAppState::fullyConnected() const
{
    return ConnectionCheck::isFullyConnected(m_api);
}

QString KioskAppState::bannerText() const
{
    const ConnectionStatus status = m_api.connectionStatus();
    return status == ConnectionStatus::connected ? QString() : ConnectionCheck::bannerMessage(status, *m_translate);
}

QString KioskAppState::tr3(const QString& english, const QString& german, const QString& french) const
{
    return m_translate->choose(english, german, french);
}

QString KioskAppState::connectionErrorTitle() const
{
    return ConnectionCheck::modalTitle(*m_translate);
}

QString KioskAppState::connectionErrorMessage() const
{
    return ConnectionCheck::modalMessage(m_api, *m_translate);
}

void KioskAppState::setUiSettings(const UiSettingsModel& settings)
{
    m_uiSettings = settings;
    m_theme = LightTheme(m_uiSettings.primaryColor).theme();
    Q_EMIT changed();
}

void KioskAppState::openUrl(const QString& url)
{
    const QString failure = m_translate->choose(QStringLiteral("Could not launch "), QStringLiteral("Konnte nicht gestartet werden "),
                                                QStringLiteral("Impossible de démarrer "))
                            + url;
    if (!m_openUrlService) {
        Q_EMIT snackBarRequested(failure, QStringLiteral("error"));
        return;
    }
    QPointer<KioskAppState> self(this);
    m_openUrlService->openUrl(url, [self, failure](const Outcome<NoValue>& opened) {
        if (self && opened.failedWith<OpenUrlServiceException>())
            Q_EMIT self->snackBarRequested(failure, QStringLiteral("error"));
    });
}
