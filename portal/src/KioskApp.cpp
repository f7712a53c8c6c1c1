#include "portal/src/KioskApp.h"

#include <QCoreApplication>
#include <QQmlContext>

KioskApp::KioskApp(ServerApi& api, std::unique_ptr<Translate> translate, const UiSettingsModel& uiSettings,
                   const WindowOptions& windowOptions)
    : m_state(std::make_unique<KioskAppState>(api, std::move(translate), uiSettings, windowOptions))
{
}

KioskApp::~KioskApp()
{
    QCoreApplication::removeTranslator(const_cast<QTranslator*>(&m_state->translate().translator()));
}

bool KioskApp::start()
{
    QCoreApplication::installTranslator(const_cast<QTranslator*>(&m_state->translate().translator()));
    m_engine.rootContext()->setContextProperty(QStringLiteral("kiosk"), m_state.get());
    m_engine.load(QUrl(QStringLiteral("qrc:/qml/KioskApp.qml")));
    return window() != nullptr;
}

QQuickWindow* KioskApp::window() const
{
    const auto roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}
