// A real Qt window (offscreen) as the runner handles it, and the main menu's shortcuts on it.
#include "portal-runner/platform/QtNativeWindow.h"
#include "portal-runner/src/MenuShortcuts.h"

#include <gtest/gtest.h>

#include <QWindow>

namespace {

TEST(QtNativeWindow, StyleAndLevelBecomeWindowFlagsAndComeBack)
{
    QWindow window;
    window.setGeometry(10, 20, 300, 200);
    Kiosk::QtNativeWindow* native = Kiosk::QtNativeWindow::of(&window);
    EXPECT_EQ(Kiosk::QtNativeWindow::of(&window), native); // one wrapper per window
    EXPECT_EQ(native->styleMask(), Kiosk::QtNativeWindow::kTitledStyle);
    EXPECT_EQ(native->frame(), QRectF(10, 20, 300, 200)); // not shown: no decoration yet

    // Style 0 takes the title bar away and level 1001 lifts the window above the others. Both end
    // up in the one set of window flags, so the checks follow both setters: the second must not
    // wipe what the first put there.
    native->setStyleMask(0);
    native->setLevel(1001);
    EXPECT_TRUE(window.flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.flags() & Qt::WindowStaysOnTopHint);
    native->setFrame(QRectF(0, 0, 800, 600), true);
    EXPECT_EQ(window.geometry(), QRect(0, 0, 800, 600));
    native->makeKeyAndOrderFront();
    EXPECT_TRUE(native->isVisible());

    // The way back is taken while the window is shown, so the last check also pins that changing
    // the flags does not hide it.
    native->setStyleMask(Kiosk::QtNativeWindow::kTitledStyle);
    native->setLevel(0);
    EXPECT_FALSE(window.flags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window.flags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(native->isVisible());
}

TEST(MenuShortcuts, AnEmptiedKeyEquivalentTakesTheShortcutAwayUntilItComesBack)
{
    QWindow window;
    Kiosk::Menu menu;
    auto* sub = new Kiosk::Menu;
    Kiosk::MenuItem* quit = sub->addItem("Quit", Kiosk::MenuItem::Action::Terminate, "q");
    Kiosk::MenuItem* plain = sub->addItem("About");
    menu.addItem("App")->setSubmenu(sub);
    // The callback writes here by reference, so the list is declared before the shortcuts and
    // outlives them.
    QList<Kiosk::MenuItem::Action> ran;
    MenuShortcuts shortcuts(menu, &window, [&](Kiosk::MenuItem::Action action) { ran.append(action); });
    EXPECT_EQ(shortcuts.shortcutOf(quit), QKeySequence("Ctrl+Q"));
    EXPECT_TRUE(shortcuts.shortcutOf(plain).isEmpty());
    // The same shortcuts object is asked again after each change: an empty key leaves an empty
    // sequence, and "q" gives Ctrl+Q once more without a new object being built.
    quit->setKeyEquivalent(QString());
    EXPECT_TRUE(shortcuts.shortcutOf(quit).isEmpty());
    quit->setKeyEquivalent("q");
    EXPECT_EQ(shortcuts.shortcutOf(quit), QKeySequence("Ctrl+Q"));
}

} // namespace
