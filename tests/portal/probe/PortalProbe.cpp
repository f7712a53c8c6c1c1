// The portal's entry as a program of its own, for tests that meet it as a process: stands in
// for the runner (the application object and its answer to "getLoggedInUserName") and hands
// the remaining arguments to App's entry.
//   hx_portal_probe ROOT [portal arguments...]   ROOT: the system root the portal reads below
//   hx_portal_probe --usage ROOT [...]   the whole start-up on an offscreen window, with an
//       application-usage service that prints its steps and a menu-bar facility, the window
//       kept open as the home screen keeps it, hidden and asked back as a second instance
//       would, and then a quit
//   hx_portal_probe --screen ROOT [...]   the whole portal on an offscreen window, running
//       until killed; every change of what the window shows is printed as one line
//       "screen: TEXT | TEXT | ..." (the visible texts in the order of the item tree); a line
//       "click TEXT" on stdin clicks the middle of the first visible item showing TEXT
#include "portal/src/DependencyContainer.h"
#include "portal/src/KioskApp.h"
#include "portal/src/PortalMain.h"
#include "portal/src/screens/home/VppInvites.h"
#include "portal/src/services/DesktopSystemTray.h"
#include "portal/src/services/DesktopWindowManager.h"
#include "portal/src/services/InstallLockService.h"
#include "portal/src/services/LocalNotificationsService.h"
#include "portal/src/services/PackageInfoService.h"
#include "portal/src/services/RunningApplicationsService.h"
#include "portal/src/services/TrayFacility.h"
#include "portal/src/channels/MethodChannel.h"

#include "core/foundation/SystemRoot.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTest>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Answers each step a little later, as the runner does.
class PrintingAppUsage : public AppUsageService {
public:
    void start(std::function<void()> done) override
    {
        say("usage start");
        QTimer::singleShot(200, [done] { say("usage started"), done(); });
    }
    void stop(std::function<void()> done) override
    {
        say("usage stop");
        QTimer::singleShot(200, [done] { say("usage stopped"), done(); });
    }
};

class QuietTray : public TrayFacility {
public:
    void setIcon(const QString&, bool) override {}
    void setToolTip(const QString&) override {}
    void destroy() override {}
    void popUpContextMenu() override {}
};

// The texts an item and the items below it show, in tree order.
void visibleTexts(const QQuickItem* item, QStringList& texts)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().trimmed().isEmpty())
        texts.append(text.toString().simplified());
    for (const QQuickItem* child : item->childItems())
        visibleTexts(child, texts);
}

// The first visible item showing text, in tree order.
QQuickItem* itemShowing(QQuickItem* item, const QString& text)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    if (item->property("text").toString().simplified() == text)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = itemShowing(child, text))
            return found;
    }
    return nullptr;
}

// "click TEXT" lines from stdin, as a mouse would.
void takeClicks(QQuickWindow* window)
{
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, window);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier, pending] {
        char buffer[1024];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
            notifier->setEnabled(false);
            return;
        }
        pending->append(buffer, int(n));
        qsizetype end;
        while ((end = pending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending->left(end)).trimmed();
            pending->remove(0, end + 1);
            if (!line.startsWith(QLatin1String("click ")))
                continue;
            const QString text = line.mid(6);
            QQuickItem* item = itemShowing(window->contentItem(), text);
            if (!item) {
                std::printf("click: nothing shows %s\n", text.toUtf8().constData());
            } else {
                const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
                std::printf("click: %s\n", text.toUtf8().constData());
            }
            std::fflush(stdout);
        }
    });
}

// Prints what the window shows each time it changes.
void watchScreen(QQuickWindow* window)
{
    auto* timer = new QTimer(window);
    auto last = std::make_shared<QString>();
    QObject::connect(timer, &QTimer::timeout, window, [window, last] {
        QStringList texts;
        visibleTexts(window->contentItem(), texts);
        const QString now = texts.join(QStringLiteral(" | "));
        if (now == *last)
            return;
        *last = now;
        std::printf("screen: %s\n", now.toUtf8().constData());
        std::fflush(stdout);
    });
    timer->start(100);
}

} // namespace

int main(int argc, char** argv)
{
    const bool usage = argc > 1 && QByteArray(argv[1]) == "--usage";
    const bool screen = argc > 1 && QByteArray(argv[1]) == "--screen";
    if (usage || screen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application = usage || screen ? std::make_unique<QGuiApplication>(argc, argv)
                                                                    : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QStringList arguments = app.arguments().mid(usage || screen ? 2 : 1);
    if (arguments.isEmpty())
        return 2;
    if (usage || screen) {
        PortalMain::appUsageServiceFactory() = [](KioskPlatformService&, std::function<bool()>, MethodChannelMessenger&) {
            return std::make_shared<PrintingAppUsage>();
        };
        DependencyContainer::instance().put<TrayFacility>(std::make_shared<QuietTray>());
    }
    HX::setSystemRoot(arguments.takeFirst());
    MethodChannel(KioskChannels::kNative, MethodChannelMessenger::Side::Runner)
        .setMethodCallHandler([](const QString& method, const QVariant&, MethodChannelMessenger::ReplyCallback reply) {
            reply(method == QLatin1String("getLoggedInUserName") ? MethodReply::value(QStringLiteral("probe-user"))
                                                                   : MethodReply::notImplemented());
        });
    if (!PortalMain::main(arguments))
        return 3;
    std::unique_ptr<DesktopWindowManager> windowManager;
    if (screen) {
        QQuickWindow* window = DependencyContainer::instance().get<KioskApp>()->window();
        windowManager = std::make_unique<DesktopWindowManager>(window);
        windowManager->setPreventClose();
        windowManager->show();
        watchScreen(window);
        takeClicks(window);
    }
    if (usage) {
        windowManager = std::make_unique<DesktopWindowManager>(DependencyContainer::instance().get<KioskApp>()->window());
        windowManager->setPreventClose();
        windowManager->show();
        say("ui started");
        // What the screens can take from the container.
        DependencyContainer& container = DependencyContainer::instance();
        std::printf("services:%s%s%s%s%s%s%s\n", container.get<ServerApi>() ? " api" : "",
                    container.get<LocalNotificationsService>() ? " notifications" : "",
                    container.get<InstallLockService>() ? " installLock" : "",
                    container.get<RunningApplicationsService>() ? " runningApps" : "",
                    container.get<VppInvites>() ? " invites" : "", container.get<AppUsageService>() ? " appUsage" : "",
                    container.get<DesktopSystemTray>() ? " tray" : "");
        if (auto* packageInfo = container.get<PackageInfoService>())
            std::printf("version %s\n", qPrintable(packageInfo->getVersionInfo().version));
        std::fflush(stdout);
        // As the runner does for a second instance.
        QWindow* window = container.get<KioskApp>()->window();
        window->hide();
        MethodChannel(KioskChannels::kNative, MethodChannelMessenger::Side::Runner)
            .invokeMethod(QStringLiteral("showMainWindow"), QVariant(), [window](const MethodReply&) {
                say(window->isVisible() ? "window shown again" : "window still hidden");
                QCoreApplication::quit();
            });
    }
    const int code = app.exec();
    if (usage) {
        say("exited");
        // As the runner ends: the screens and the services are not torn down one by one.
        PortalMain::exitApp(code);
    }
    return code;
}
