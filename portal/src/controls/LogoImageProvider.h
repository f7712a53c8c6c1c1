#pragma once
// Serves the top bar's branding logo to QML as "image://logo/<revision>", drawn at the
// requested height. The built-in logo and the placeholder are drawn by
// the screen itself.

#include "portal/src/controls/Logo.h"

#include <QImage>
#include <QQuickImageProvider>

#include <functional>

class LogoImageProvider : public QQuickImageProvider {
public:
    // logo: the logo of the current branding, resolved once per change of the settings.
    explicit LogoImageProvider(std::function<Logo::Source()> logo);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The image of a resolved logo at the given height, its width kept in proportion; null when
    // the bytes cannot be drawn (logged as "[Logo] Cannot get logo: ...").
    static QImage render(const Logo::Source& source, int height);

private:
    std::function<Logo::Source()> m_logo;
};
