// The reboot dialog in a real window with the runner's channels scripted: its enforced view
// and countdown, the running applications with Quit, the start of the installation with the
// install lock and the black surface; and the notification dialog's buttons and barriers.
#include "portal/src/KioskApp.h"
#include "portal/src/screens/reboot/DesktopRebootModalState.h"
#include "portal/src/services/DesktopInstallLockService.h"
#include "portal/src/services/DesktopRunningApplicationsService.h"

#include "support/QuickItems.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"
#include "support/Screenshot.h"

#include "core/foundation/ProcessFlags.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

namespace {

using portaltest::findItem;
using portaltest::textOf;
using portaltest::waitUntil;

constexpr long kNow = 1740848400;   // 2025-03-01 17:00:00 UTC

// Fixture that runs the real shell and its real services over a scripted runner and server API. A
// test scripts the replies first, then opens a dialog, then waits for the asynchronous answers to
// show in the QML items. Time stands still at kNow and the periodic work is put off, so state
// moves only when a test drives it.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed before the shell is built, so deadlines written relative to kNow give
        // the same countdown on every run.
        setUnitTestCurrentTime(kNow);
        // One hour is far longer than a test lasts, so the countdown timer does not fire by itself
        // and a test calls tick() by hand. The polling period below is stretched for the same
        // reason: no second poll can disturb the recorded runner calls.
        DesktopRebootModalState::tickMs() = 3600 * 1000;
        DesktopRunningApplicationsService::pollingPeriodMs() = 3600 * 1000;
        WindowOptions options = getDefaultWindowOptions(QSize(1024, 600), defaultUiSettingsData());
        shell = std::make_unique<KioskApp>(api, std::make_unique<TranslateEn>(), defaultUiSettingsData(), options);
        shell->state().setOpenUrlService(&openUrl);
        shell->screens().setInstallLockService(&installLock);
        shell->screens().setRunningApplicationsService(&applications);
        // A fatal failure here makes the framework skip the test body, but TearDown still runs and
        // restores the global values.
        ASSERT_TRUE(shell->start());
        shell->window()->show();
        // Mouse clicks and screenshots need a window that is really on screen, so the test waits
        // up to 10 seconds for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
    }
    void TearDown() override
    {
        // The shell goes first, while the clock and the periods still have their test values.
        // These are process-wide settings, so leaving them changed would leak into later tests.
        shell.reset();
        setUnitTestCurrentTime(0);
        DesktopRebootModalState::tickMs() = 1000;
        DesktopRunningApplicationsService::pollingPeriodMs() = 3000;
    }

    // Creates the dialog from inline QML in the shell's own engine and opens it. The URL loads no
    // file: it is the base against which the DesktopRebootModal type is looked up. The parent is
    // passed as an initial property so that it is set before creation completes.
    QObject* openRebootModal()
    {
        QQmlComponent component(&shell->engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\nDesktopRebootModal {}", QUrl("qrc:/qml/TestScene.qml"));
        QObject* dialog = component.createWithInitialProperties(
            {{"parent", QVariant::fromValue<QObject*>(shell->window()->contentItem())}});
        EXPECT_TRUE(dialog) << component.errorString().toStdString();
        QMetaObject::invokeMethod(dialog, "open");
        m_dialog = dialog;
        return dialog;
    }
    // Gives null when modalState holds no object of this type, so callers assert the result before
    // using it.
    DesktopRebootModalState* stateOf(QObject* dialog)
    {
        return qobject_cast<DesktopRebootModalState*>(dialog->property("modalState").value<QObject*>());
    }
    // The dialog's own item, holding its surface and its content.
    QQuickItem* overlay() const
    {
        // A popup's content is not a visual child of the dialog object, so items are searched from
        // the parent of contentItem.
        auto* content = m_dialog ? m_dialog->property("contentItem").value<QQuickItem*>() : nullptr;
        return content ? content->parentItem() : nullptr;
    }
    // Turns null when the dialog is deleted, which makes overlay() return null and not follow a
    // dangling pointer.
    QPointer<QObject> m_dialog;

    portaltest::FakeServerApi api;
    // Declared before the runner and the services, which are built from it. Members are destroyed
    // in reverse order, so the messenger outlives them.
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopInstallLockService installLock{messenger};
    DesktopRunningApplicationsService applications{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    std::unique_ptr<KioskApp> shell;
};

TEST_F(Dialogs, ForcedDeadlineCountsDownOverTheRunningApplications)
{
    // Mail comes second here on purpose: the Quit step below can then tell sorted order from reply
    // order.
    runner.script(KioskChannels::kRunningApplications, "listRunningApplications",
                  MethodReply::value(QVariantList{QVariantMap{{"pid", 42}, {"name", "TextEdit"}},
                                                  QVariantMap{{"pid", 7}, {"name", "Mail"}}}));
    runner.script(KioskChannels::kRunningApplications, "quitApplication", MethodReply::value(true));
    runner.script(KioskChannels::kInstallLock, "lock", MethodReply::value());
    api.reboot.shouldReboot = true;
    api.reboot.message = QStringLiteral("Security update for your Mac");
    // The deadline passed 5 seconds ago. The dialog is expected to show a fresh 120 second
    // countdown, not a negative time or an immediate start.
    api.reboot.forcedRebootDeadline = kNow - 5;
    QObject* dialog = openRebootModal();
    ASSERT_TRUE(stateOf(dialog));
    DesktopRebootModalState& state = *stateOf(dialog);
    ASSERT_TRUE(waitUntil([&] { return state.rebootStatus().shouldReboot == true; }));
    // Ticks only after the reboot status has arrived, since the countdown depends on its deadline.
    state.tick();
    ASSERT_TRUE(waitUntil([&] { return textOf(findItem(overlay(), "runningApplicationsCount")) == "2 applications are running"; }));
    EXPECT_EQ(textOf(findItem(overlay(), "rebootDeadlineLine")), "Installation will begin automatically in 120 second(s)");
    EXPECT_EQ(textOf(findItem(overlay(), "rebootMessage")), "Security update for your Mac");
    EXPECT_FALSE(state.closingAllowed());
    // The enforced view: a tap beside the dialog does not close it.
    int closeRequests = 0;
    QObject::connect(&state, &DesktopRebootModalState::closeRequested, [&] { ++closeRequests; });
    // In the 1024 by 600 window this point lies near the lower left corner, outside the dialog.
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, QPoint(20, 580));
    // There is no event to wait for when nothing should happen, so the event loop gets 20 ms in
    // which a wrong request could show up.
    QTest::qWait(20);
    EXPECT_EQ(closeRequests, 0);

    const QImage shot = portaltest::grabWindow(*shell->window());
    const auto compared = portaltest::compareWithReference(shot, "reboot_countdown_en");
    EXPECT_TRUE(compared.ok) << compared.detail.toStdString();

    // Quit on the first row (Mail, sorted by name) asks that application.
    QQuickItem* quit = findItem(findItem(overlay(), "runningApplicationRow"), "quitButton");
    ASSERT_TRUE(quit);
    // Clicks the centre of the button in window coordinates: for an 80 by 30 button, the offset
    // (40, 15) is mapped to the scene.
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, quit->mapToScene(QPointF(quit->width() / 2, quit->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return !runner.calls(KioskChannels::kRunningApplications, "quitApplication").isEmpty(); }));
    // Pid 7 is Mail, the second entry of the scripted reply, so this confirms the sorting as well
    // as the call.
    EXPECT_EQ(runner.calls(KioskChannels::kRunningApplications, "quitApplication").first().arguments,
              QVariant(QVariantMap{{"pid", qint64(7)}}));

    // Start Installation: the reboot request, the lock, the black surface.
    QQuickItem* start = findItem(overlay(), "startInstallationButton");
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return api.sent.contains("reboot"); }));
    // The size must be exactly 1, so a repeated lock request would fail the wait.
    ASSERT_TRUE(waitUntil([&] { return runner.calls(KioskChannels::kInstallLock, "lock").size() == 1; }));
    EXPECT_TRUE(installLock.locked());
    QQuickItem* surface = findItem(overlay(), "rebootModalSurface");
    ASSERT_TRUE(surface);
    ASSERT_TRUE(waitUntil([&] { return surface->property("color").value<QColor>() == QColor(Qt::black); }));
    EXPECT_TRUE(findItem(overlay(), "rebootProgress")->isVisible());

    // Closing the dialog releases the lock.
    QMetaObject::invokeMethod(dialog, "close");
    // The runner has no scripted reply for unlock but still records the call.
    ASSERT_TRUE(waitUntil([&] { return runner.calls(KioskChannels::kInstallLock, "unlock").size() == 1; }));
    EXPECT_FALSE(installLock.locked());
}

TEST_F(Dialogs, RequestedRestartWithoutDeadlineCanBeClosed)
{
    // An empty list is the case in which the dialog hides its application list.
    runner.script(KioskChannels::kRunningApplications, "listRunningApplications", MethodReply::value(QVariantList{}));
    api.reboot.shouldReboot = true;
    QObject* dialog = openRebootModal();
    int closeRequests = 0;
    auto* state = stateOf(dialog);
    ASSERT_TRUE(state);
    QObject::connect(state, &DesktopRebootModalState::closeRequested, [&] { ++closeRequests; });
    // Whether closing is allowed follows from the status, so the checks wait for it.
    ASSERT_TRUE(waitUntil([&] { return state->rebootStatus().shouldReboot == true; }));
    EXPECT_TRUE(state->closingAllowed());
    EXPECT_FALSE(findItem(overlay(), "runningApplicationsList")->isVisible());
    // A tap outside the dialog asks to close it.
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, QPoint(20, 580));
    ASSERT_TRUE(waitUntil([&] { return closeRequests == 1; }));
}

TEST_F(Dialogs, NotificationDialogButtons)
{
    QVariant first;
    const QVariantMap linked{{"title", "Maintenance"},
                             {"body", "The network is down tonight from 22:00."},
                             {"author", "IT Service Desk"},
                             {"url", "https://status.example.com"},
                             {"urlLabel", "Status page"}};
    // Functions written in QML without types take and return QVariant, so each argument is wrapped
    // as one; other types would not match the method. The second argument is false for this first
    // dialog and true for the one stacked on it later.
    QMetaObject::invokeMethod(shell->window(), "showNotificationDialog", Q_RETURN_ARG(QVariant, first),
                              Q_ARG(QVariant, linked), Q_ARG(QVariant, false), Q_ARG(QVariant, QVariant()));
    auto* withLink = first.value<QObject*>();
    ASSERT_TRUE(withLink);
    ASSERT_TRUE(waitUntil([&] { return withLink->property("visible").toBool(); }));
    // Buttons are looked up inside their own dialog, because both dialogs use the same object
    // names while they are open together.
    auto* close = withLink->findChild<QQuickItem*>("notificationClose");
    auto* primary = withLink->findChild<QQuickItem*>("notificationPrimary");
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->property("text").toString(), "Close");
    EXPECT_EQ(primary->property("text").toString(), "Status page");
    EXPECT_GE(primary->width(), 115);

    const QImage shot = portaltest::grabWindow(*shell->window());
    const auto compared = portaltest::compareWithReference(shot, "notification_link_en");
    EXPECT_TRUE(compared.ok) << compared.detail.toStdString();

    // The link opens and the dialog stays.
    QMetaObject::invokeMethod(primary, "clicked");
    ASSERT_TRUE(waitUntil([&] { return !openUrl.opened.isEmpty(); }));
    EXPECT_EQ(openUrl.opened, QStringList{"https://status.example.com"});
    EXPECT_TRUE(withLink->property("visible").toBool());

    // A message without a label has only OK; over an open one its barrier is transparent.
    QVariant second;
    // The url is present but its label is empty, which is enough to drop the link button: the
    // primary button reads OK and closes the dialog.
    const QVariantMap unlabelled{{"title", "Hello"}, {"url", "https://x.example"}, {"urlLabel", ""}};
    QMetaObject::invokeMethod(shell->window(), "showNotificationDialog", Q_RETURN_ARG(QVariant, second),
                              Q_ARG(QVariant, unlabelled), Q_ARG(QVariant, true), Q_ARG(QVariant, QVariant()));
    auto* plain = second.value<QObject*>();
    ASSERT_TRUE(waitUntil([&] { return plain->property("visible").toBool(); }));
    EXPECT_FALSE(plain->findChild<QQuickItem*>("notificationClose")->isVisible());
    EXPECT_EQ(plain->findChild<QQuickItem*>("notificationPrimary")->property("text").toString(), "OK");
    EXPECT_TRUE(plain->property("transparentBarrier").toBool());
    QMetaObject::invokeMethod(plain->findChild<QObject*>("notificationPrimary"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !plain->property("visible").toBool(); }));
    // OK closed only the upper dialog. The first one is still open beneath it, so its Close
    // button, found earlier, can still be used.
    QMetaObject::invokeMethod(close, "clicked");
    ASSERT_TRUE(waitUntil([&] { return !withLink->property("visible").toBool(); }));
}

} // namespace
