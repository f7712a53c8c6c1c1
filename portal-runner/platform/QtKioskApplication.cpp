#include "portal-runner/platform/QtKioskApplication.h"
#include "portal-runner/platform/QtNativeWindow.h"

#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>

namespace Kiosk {
namespace {

Screen toScreen(const QScreen* screen)
{
    return Screen{QRectF(screen->geometry()), QRectF(screen->availableGeometry())};
}

class QtOverlayWindow : public OverlayWindow {
public:
    QtOverlayWindow(const QRectF& contentRect, const OverlayStyle& style) : m_window(style.background)
    {
        // Frameless and above the normal windows; the window manager neither lists it nor
        // hands it the keyboard. Clicks land on it and go no further.
        m_window.setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
        m_window.setTitle(QStringLiteral("Halvex Kiosk overlay"));
        m_window.setGeometry(contentRect.toAlignedRect());
    }
    ~QtOverlayWindow() override { m_window.destroy(); }

    QRectF frame() const override { return QRectF(m_window.geometry()); }
    void setFrame(const QRectF& frame, bool display) override
    {
        m_window.setGeometry(frame.toAlignedRect());
        if (display)
            m_window.update();
    }
    void orderFrontRegardless() override
    {
        m_window.setVisible(true);
        m_window.raise();
    }
    void orderOut() override { m_window.setVisible(false); }

private:
    class Cover : public QRasterWindow {
    public:
        explicit Cover(QColor colour) : m_colour(colour) {}

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(QPoint(), size()), m_colour);
        }

    private:
        QColor m_colour;
    };

    Cover m_window;
};

} // namespace

QtKioskApplication::QtKioskApplication(QGuiApplication& application, QString bundleIdentifier, QObject* parent)
    : KioskApplication(parent), m_application(application), m_bundleIdentifier(std::move(bundleIdentifier))
{
    connect(&m_application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            Q_EMIT didResignActive();
    });
    connect(&m_application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        Q_EMIT screenParametersChanged();
    });
    connect(&m_application, &QGuiApplication::screenRemoved, this, &KioskApplication::screenParametersChanged);
    connect(&m_application, &QGuiApplication::primaryScreenChanged, this, &KioskApplication::screenParametersChanged);
    const auto screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        watchScreen(screen);
}

void QtKioskApplication::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &KioskApplication::screenParametersChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &KioskApplication::screenParametersChanged);
}

QStringList QtKioskApplication::arguments() const
{
    return QCoreApplication::arguments();
}

void QtKioskApplication::terminate()
{
    QTimer::singleShot(0, &m_application, [] { QCoreApplication::quit(); });
}

QList<NativeWindow*> QtKioskApplication::windows()
{
    QList<NativeWindow*> list;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        // Overlays and Qt's own helper windows are not the application's windows.
        if (window->flags() & Qt::BypassWindowManagerHint || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
            continue;
        list.append(QtNativeWindow::of(window));
    }
    return list;
}

void QtKioskApplication::activateIgnoringOtherApps()
{
    // An X11 application is active when one of its windows has the keyboard.
    QWindow* target = QGuiApplication::focusWindow();
    if (!target) {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow* window : windows) {
            if (window->isVisible() && !(window->flags() & Qt::BypassWindowManagerHint)) {
                target = window;
                break;
            }
        }
    }
    if (target)
        target->requestActivate();
}

QList<Screen> QtKioskApplication::screens() const
{
    QList<Screen> list;
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        list.append(toScreen(screen));
    return list;
}

std::optional<Screen> QtKioskApplication::mainScreen() const
{
    if (const QWindow* focus = QGuiApplication::focusWindow(); focus && focus->screen())
        return toScreen(focus->screen());
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        return toScreen(primary);
    return std::nullopt;
}

std::unique_ptr<OverlayWindow> QtKioskApplication::createOverlay(const QRectF& contentRect, const OverlayStyle& style)
{
    return std::make_unique<QtOverlayWindow>(contentRect, style);
}

} // namespace Kiosk
