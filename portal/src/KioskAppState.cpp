#include "portal/src/KioskAppState.h"

#include "portal/src/screens/ConnectionCheck.h"

#include <QPointer>

namespace {

QColor blend(const QColor& from, const QColor& to, double t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

} // namespace

KioskAppState::KioskAppState(ServerApi& api, std::unique_ptr<Translate> translate, UiSettingsModel uiSettings,
                             WindowOptions windowOptions, QObject* parent)
    : QObject(parent),
      m_api(api),
      m_translate(std::move(translate)),
      m_uiSettings(std::move(uiSettings)),
      m_theme(LightTheme(m_uiSettings.primaryColor).theme()),
      m_windowOptions(std::move(windowOptions)),
      m_logo(Logo(m_uiSettings, Logo::kPlaceholderHeight).resolve())
{
    m_shownPrimary = m_theme.primary;
    m_shownOnPrimary = m_theme.onPrimary;
    // One animation drives both colours: 0 is the old theme, 1 the new one.
    m_themeAnimation.setDuration(kThemeAnimationMs);
    m_themeAnimation.setStartValue(0.0);
    m_themeAnimation.setEndValue(1.0);
    connect(&m_themeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        if (t >= 1.0) {   // the end is exactly the theme, not a rounded blend
            m_shownPrimary = m_theme.primary;
            m_shownOnPrimary = m_theme.onPrimary;
            Q_EMIT themeColorsChanged();
            return;
        }
        m_shownPrimary = blend(m_fromPrimary, m_theme.primary, t);
        m_shownOnPrimary = blend(m_fromOnPrimary, m_theme.onPrimary, t);
        Q_EMIT themeColorsChanged();
    });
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

QString KioskAppState::logoKind() const
{
    switch (m_logo.kind) {
    case Logo::Kind::Placeholder:
        return QStringLiteral("placeholder");
    case Logo::Kind::Raster:
        return QStringLiteral("image");
    case Logo::Kind::Svg:
        return m_logo.bytes.isEmpty() ? QStringLiteral("asset") : QStringLiteral("image");
    case Logo::Kind::Nothing:
        break;
    }
    return QStringLiteral("none");
}

void KioskAppState::setUiSettings(const UiSettingsModel& settings)
{
    const UiSettingsModel previous = m_uiSettings;
    m_uiSettings = settings;
    m_theme = LightTheme(m_uiSettings.primaryColor).theme();
    m_themeAnimation.stop();
    m_fromPrimary = m_shownPrimary;
    m_fromOnPrimary = m_shownOnPrimary;
    m_themeAnimation.start();
    if (!(settings == previous)) {
        m_logo = Logo(m_uiSettings, Logo::kPlaceholderHeight).resolve();
        ++m_logoRevision;
    }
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
