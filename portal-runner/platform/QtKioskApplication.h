#pragma once
// KioskApplication over the process's QGuiApplication (X11 through Qt's xcb platform).
// Presentation options have no X11 counterpart: the locked window covers its screen and stays
// on top, the overlays cover the others, and the options are kept as a value.

#include "portal-runner/platform/KioskApplication.h"

#include <QGuiApplication>

namespace Kiosk {

class QtKioskApplication : public KioskApplication {
    Q_OBJECT
public:
    QtKioskApplication(QGuiApplication& application, QString bundleIdentifier, QObject* parent = nullptr);

    QStringList arguments() const override;
    QString bundleIdentifier() const override { return m_bundleIdentifier; }
    void terminate() override;
    QList<NativeWindow*> windows() override;
    void activateIgnoringOtherApps() override;
    unsigned presentationOptions() const override { return m_presentationOptions; }
    void setPresentationOptions(unsigned options) override { m_presentationOptions = options; }
    QList<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
    std::unique_ptr<OverlayWindow> createOverlay(const QRectF& contentRect, const OverlayStyle& style) override;

private:
    void watchScreen(QScreen* screen);

    QGuiApplication& m_application;
    QString m_bundleIdentifier;
    unsigned m_presentationOptions = 0;
};

} // namespace Kiosk
