#include "portal/src/KioskApp.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QtQml>

#include "portal/src/controls/LogoImageProvider.h"
#include "portal/src/controls/ScrollbarActivity.h"
#include "portal/src/controls/ScrollbarState.h"
#include "portal/src/screens/RunningApplicationsListState.h"
#include "portal/src/screens/fileset/DesktopFilesetDetailsScreenState.h"
#include "portal/src/screens/fileset/FilesetActionsState.h"
#include "portal/src/screens/reboot/DesktopLockedDeviceModalState.h"
#include "portal/src/screens/reboot/DesktopRebootModalState.h"

namespace {

// The state objects reach QML as values of properties and arguments only; QML never makes them.
void registerScreenTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char* uri = "Halvex.Portal";
    const QString why = QStringLiteral("made by the screens");
    qmlRegisterUncreatableType<FilesetView>(uri, 1, 0, "FilesetView", why);
    qmlRegisterUncreatableType<FilesetActionsState>(uri, 1, 0, "FilesetActionsState", why);
    qmlRegisterUncreatableType<DesktopFilesetDetailsScreenState>(uri, 1, 0, "DesktopFilesetDetailsScreenState", why);
    qmlRegisterUncreatableType<DesktopRebootModalState>(uri, 1, 0, "DesktopRebootModalState", why);
    qmlRegisterUncreatableType<DesktopLockedDeviceModalState>(uri, 1, 0, "DesktopLockedDeviceModalState", why);
    qmlRegisterUncreatableType<RunningApplicationsListState>(uri, 1, 0, "RunningApplicationsListState", why);
    // The common controls make their own.
    qmlRegisterType<ScrollbarActivity>(uri, 1, 0, "ScrollbarActivity");
    qmlRegisterType<ScrollbarState>(uri, 1, 0, "ScrollbarState");
}

} // namespace

KioskApp::KioskApp(ServerApi& api, std::unique_ptr<Translate> translate, const UiSettingsModel& uiSettings,
                   const WindowOptions& windowOptions)
    : m_state(std::make_unique<KioskAppState>(api, std::move(translate), uiSettings, windowOptions)),
      m_screens(std::make_unique<PortalScreens>(api, *m_state, [this] { return window(); }))
{
}

void KioskApp::registerQmlTypes()
{
    registerScreenTypes();
}

KioskApp::~KioskApp()
{
    QCoreApplication::removeTranslator(const_cast<QTranslator*>(&m_state->translate().translator()));
}

bool KioskApp::start()
{
    QCoreApplication::installTranslator(const_cast<QTranslator*>(&m_state->translate().translator()));
    m_engine.rootContext()->setContextProperty(QStringLiteral("kiosk"), m_state.get());
    m_engine.rootContext()->setContextProperty(QStringLiteral("screens"), m_screens.get());
    registerScreenTypes();
    m_engine.addImageProvider(QStringLiteral("logo"), new LogoImageProvider([this] { return m_state->logo(); }));
    m_engine.load(QUrl(QStringLiteral("qrc:/qml/KioskApp.qml")));
    return window() != nullptr;
}

QQuickWindow* KioskApp::window() const
{
    const auto roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}
