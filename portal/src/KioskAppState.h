#pragma once
// The root state of the user interface as QML reads it: branding, the language's texts and the
// portal's view of its two links. Redrawn on every update event of the API client.

#include "portal/src/api/ServerApi.h"
#include "portal/src/controls/Logo.h"
#include "portal/src/services/OpenUrlService.h"
#include "portal/src/themes/LightTheme.h"
#include "portal/src/themes/UiSettingsModel.h"
#include "portal/src/utils/Translate.h"
#include "portal/src/utils/WindowOptions.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantAnimation>

#include <memory>

class KioskAppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    // Both move to new branding over kThemeAnimationMs; theme() holds the end colours at once.
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY themeColorsChanged)
    // The text and icon colour on the primary colour: white on a dark one, black on a light one.
    Q_PROPERTY(QColor onPrimaryColor READ onPrimaryColor NOTIFY themeColorsChanged)
    Q_PROPERTY(QString language READ language CONSTANT)
    Q_PROPERTY(int windowWidth READ windowWidth CONSTANT)
    Q_PROPERTY(int windowHeight READ windowHeight CONSTANT)
    Q_PROPERTY(bool fullyConnected READ fullyConnected NOTIFY changed)
    // The banner above the content; empty while fully connected.
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    // What the top bar's logo shows: "asset" (the built-in logo), "image" (served as
    // "image://logo/<logoRevision>"), "placeholder" or "none".
    Q_PROPERTY(QString logoKind READ logoKind NOTIFY changed)
    Q_PROPERTY(int logoRevision READ logoRevision NOTIFY changed)
public:
    KioskAppState(ServerApi& api, std::unique_ptr<Translate> translate, UiSettingsModel uiSettings,
                  WindowOptions windowOptions, QObject* parent = nullptr);

    QString appName() const { return m_uiSettings.applicationName; }
    static constexpr int kThemeAnimationMs = 200;
    QColor primaryColor() const { return m_shownPrimary; }
    QColor onPrimaryColor() const { return m_shownOnPrimary; }
    const PortalTheme& theme() const { return m_theme; }
    const UiSettingsModel& uiSettings() const { return m_uiSettings; }
    QString language() const { return m_translate->localeName(); }
    int windowWidth() const { return m_windowOptions.size.width(); }
    int windowHeight() const { return m_windowOptions.size.height(); }
    bool fullyConnected() const;
    QString bannerText() const;
    QString logoKind() const;
    int logoRevision() const { return m_logoRevision; }
    const Logo::Source& logo() const { return m_logo; }

    // A screen's own three texts in the portal's language.
    Q_INVOKABLE QString tr3(const QString& english, const QString& german, const QString& french) const;
    Q_INVOKABLE QString connectionErrorTitle() const;
    // Decided when the dialog is drawn.
    Q_INVOKABLE QString connectionErrorMessage() const;

    // Opens the link; a failure of the service asks for an error strip "Could not launch " + url.
    Q_INVOKABLE void openUrl(const QString& url);
    // Not owned; none: links cannot be opened.
    void setOpenUrlService(OpenUrlService* service) { m_openUrlService = service; }

    const Translate& translate() const { return *m_translate; }
    // New branding: the theme is made again from its main colour and every screen redraws.
    void setUiSettings(const UiSettingsModel& settings);

Q_SIGNALS:
    void changed();
    void themeColorsChanged();
    // The catalogue or a fileset's state may have changed.
    void appListUpdated();
    void snackBarRequested(const QString& text, const QString& type);

private:
    ServerApi& m_api;
    std::unique_ptr<Translate> m_translate;
    UiSettingsModel m_uiSettings;
    PortalTheme m_theme;
    QColor m_shownPrimary;
    QColor m_shownOnPrimary;
    QColor m_fromPrimary;
    QColor m_fromOnPrimary;
    QVariantAnimation m_themeAnimation;
    WindowOptions m_windowOptions;
    OpenUrlService* m_openUrlService = nullptr;
    // Resolved once per settings so that a bad logo is logged once, not at every redraw.
    Logo::Source m_logo;
    int m_logoRevision = 0;
};
