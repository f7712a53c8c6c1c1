// The shared controls in a real window: grid rows, box corners, the image's source choice,
// the cut text's tooltip, the split button's path through the connection check, and the
// message strips waiting in line.
#include "portal/src/KioskApp.h"
#include "portal/src/controls/ScrollbarActivity.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/services/DesktopOpenUrlService.h"
#include "portal/src/services/DesktopPlatformService.h"

#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

namespace {

using portaltest::waitUntil;

// Items made by a Repeater are visual children only.
void itemsNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    // The item is tested before its children and a match does not end the descent, so a match
    // inside a match is added too. The list follows the visual tree, which need not be index
    // order.
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem* child : item->childItems())
        itemsNamed(child, name, found);
}

// Each test gets a window of its own. The client is built first because the shell is built on it;
// members are destroyed in reverse order of declaration, so the shell goes before the client and
// the client before its services.
class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No daemon: the portal stays not connected.
        api = std::make_unique<HxcldServerApi>(openUrl, platform, configuration, location, addresses, messenger);
        // Takes a reference to the client, so the client has to exist before this and outlive the
        // shell.
        shell = std::make_unique<KioskApp>(*api, std::make_unique<TranslateEn>(), defaultUiSettingsData(),
                                           getDefaultWindowOptions(QSize(1024, 600), defaultUiSettingsData()));
        // The client above was given the recording opener, the shell's state gets this one. Its
        // function returns false for whatever link it is handed, which is what the message strip
        // test needs to raise an error strip.
        shell->state().setOpenUrlService(&refusingOpener);
        ASSERT_TRUE(shell->start());
        shell->window()->show();
        // A window that is not exposed yet does not draw, so checks on animations and mouse moves
        // would start too early. A fatal failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
    }

    // A scene of the shell's own controls, placed in the window.
    QQuickItem* scene(const QByteArray& body)
    {
        // The address handed to setData need not exist as a file. It sets the directory against
        // which QML resolves names, so controls lying in qrc:/qml/ are found without an import.
        QQmlComponent component(&shell->engine());
        // The body is pasted inside one Item, so it may hold several siblings as well as
        // properties of the root itself, such as the "ran" flag of the split button test.
        component.setData("import QtQuick\nimport QtQuick.Controls\nItem {\n anchors.fill: parent\n" + body + "\n}",
                          QUrl("qrc:/qml/TestScene.qml"));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        // A function that returns a value cannot use ASSERT, so a QML error is only recorded here
        // with its text. Callers have to check the returned item for null before they use it.
        EXPECT_TRUE(item) << component.errorString().toStdString();
        // This sets the visual parent only, not the QObject parent. Tests therefore search from
        // the returned item, as findChild on the window would not reach it this way.
        if (item)
            item->setParentItem(shell->window()->contentItem());
        return item;
    }
    template <typename T = QObject>
    T* find(QObject* root, const char* name) const
    {
        // Searches the QObject children at any depth but not root itself, and gives null when
        // nothing fits both name and type. For delegates of a Repeater use itemsNamed instead.
        return root->findChild<T*>(name);
    }

    // Declared before the runner and the platform service, whose initialisers below already take a
    // reference to it.
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    DesktopOpenUrlService refusingOpener{[](const QUrl&) { return false; }};
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    portaltest::FixedConfigurationService configuration{1};
    std::unique_ptr<HxcldServerApi> api;
    std::unique_ptr<KioskApp> shell;
};

// Spinners and loading shimmers move only while they can be seen: not in a hidden window (the
// portal hides its window to the tray), nor as a hidden item.
TEST_F(Controls, SpinnersAndShimmersStopWhileUnseen)
{
    QQuickItem* item = scene(R"(
        Spinner { objectName: "spinner" }
        ShimmerWrapper { objectName: "shimmer"; y: 60; width: 100; height: 20 }
    )");
    ASSERT_TRUE(item);
    auto* spinner = find<QQuickItem>(item, "spinner");
    auto* shimmer = find<QQuickItem>(item, "shimmer");
    // The animation is not a visual item, so it is looked up as a plain QObject.
    QObject* animation = find(item, "shimmerAnimation");
    ASSERT_TRUE(spinner && shimmer && animation);
    // Two predicates on purpose: "not moving" must mean that both have stopped, while bothMoving
    // demands that both run. With a single one, a spinner that stopped alone could pass for both.
    const auto moving = [&] { return spinner->property("running").toBool() || animation->property("running").toBool(); };
    const auto bothMoving = [&] { return spinner->property("running").toBool() && animation->property("running").toBool(); };
    EXPECT_TRUE(bothMoving());

    // Hiding the window leaves the items' own visible property as it was, so this half shows that
    // the controls watch the window too.
    shell->window()->hide();
    EXPECT_TRUE(waitUntil([&] { return !moving(); }));
    shell->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
    // Without seeing both run again, the last check could pass merely because nothing had
    // restarted.
    EXPECT_TRUE(waitUntil(bothMoving));

    // Now the window stays on screen and only the items are hidden, which is the other way of
    // being unseen.
    spinner->setVisible(false);
    shimmer->setVisible(false);
    EXPECT_TRUE(waitUntil([&] { return !moving(); }));
}

TEST_F(Controls, GridOfTwoColumnsWithThreeChildren)
{
    QQuickItem* root = scene(R"(
        ColumnGrid { objectName: "grid"; width: 400; columns: 2; equalHeight: true
            cells: [ Rectangle { implicitHeight: 50 }, Rectangle { implicitHeight: 80 }, Rectangle { implicitHeight: 30 } ] })");
    ASSERT_TRUE(root);
    QObject* grid = find(root, "grid");
    ASSERT_TRUE(grid);
    // Three children in two columns: 3 / 2 rounded up gives 2 rows, hence 2 x 2 = 4 cells, one
    // more than there are children.
    EXPECT_EQ(grid->property("rowCount").toInt(), 2);
    QList<QQuickItem*> cells;
    itemsNamed(root, "gridCell", cells);
    ASSERT_EQ(cells.size(), 4);   // the last row is filled with an empty cell
    // The visual tree gives no promise about order, so the cells are sorted by their index.
    // Afterwards 0 and 1 are the first row, 2 holds the third child and 3 is the filler.
    std::sort(cells.begin(), cells.end(), [](auto* a, auto* b) {
        return a->property("cellIndex").toInt() < b->property("cellIndex").toInt();
    });
    // Before the first layout the widths are zero, and the comparisons below would pass as 0 == 0.
    ASSERT_TRUE(waitUntil([&] { return cells[0]->width() > 0; }));
    EXPECT_DOUBLE_EQ(cells[2]->width(), cells[0]->width());
    EXPECT_DOUBLE_EQ(cells[3]->width(), cells[0]->width());
    // The filler cell takes its share of the width but carries no child.
    EXPECT_FALSE(cells[3]->property("child").value<QObject*>());
    // Equal height: the first row is as high as its taller card.
    EXPECT_DOUBLE_EQ(cells[0]->height(), 80);
}

TEST_F(Controls, BoxCornersAndImageSources)
{
    QQuickItem* root = scene(R"(
        BorderedBox { objectName: "some"; width: 100; height: 40; sides: ["top", "bottom"] }
        BorderedBox { objectName: "all"; width: 100; height: 40 }
        CustomNetworkImage { objectName: "image" })");
    ASSERT_TRUE(root);
    // With only some sides drawn the corners are square; with no sides given the box has its full
    // border and a radius of 8.
    EXPECT_EQ(find(root, "some")->property("cornerRadius").toDouble(), 0);
    EXPECT_EQ(find(root, "all")->property("cornerRadius").toDouble(), 8);

    QObject* image = find(root, "image");
    const struct {
        const char* url;
        const char* data;
        const char* shown;
    } rows[] = {
        {"https://cdn.example.invalid/a.png", "", "https://cdn.example.invalid/a.png"},
        {"http://cdn.example.invalid/a.png", "", "http://cdn.example.invalid/a.png"},
        {"ftp://files.example.invalid/a.png", "", "assets/images/kiosk_generic.png"},
        {"HTTPS://cdn.example.invalid/a.png", "", "assets/images/kiosk_generic.png"},
        {"", "", "assets/images/kiosk_generic.png"},
        {"https://cdn.example.invalid/a.png", "iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="},
    };
    // One image serves all rows, so both properties are written each round; otherwise data left
    // from one row would decide the next.
    for (const auto& row : rows) {
        image->setProperty("url", QString(row.url));
        image->setProperty("imageData", QString(row.data));
        EXPECT_EQ(image->property("shownSource").toString(), row.shown) << row.url;
    }
}

// The built-in pictures are drawn into the resources; an address that does not load (nothing
// listens on that port) leaves the placeholder on screen; no address at all, the generic one.
TEST_F(Controls, BuiltInPicturesStandInForMissingIcons)
{
    // QImage reads resources through the ":/" form of the path. A missing or undecodable picture
    // gives a null image of width 0, so both expectations would fail for it.
    for (const char* path : {":/qml/assets/images/kiosk_generic.png", ":/qml/assets/images/app_icon.jpg"}) {
        const QImage picture(QString::fromLatin1(path));
        EXPECT_FALSE(picture.isNull()) << path;
        EXPECT_GE(picture.width(), 64) << path;
        // The copy is for looking at, so the result of save is not checked. The name comes from
        // the base name: app_icon.jpg ends up as app_icon_picture.png.
        picture.save(QStringLiteral(HX_UI_ARTEFACT_DIR "/") + QFileInfo(QString::fromLatin1(path)).baseName()
                     + QStringLiteral("_picture.png"));
    }
    QQuickItem* root = scene(R"(
        CustomNetworkImage { objectName: "web"; size: 54; url: "http://127.0.0.1:9/icon.png" }
        CustomNetworkImage { objectName: "none"; y: 60; size: 54 })");
    ASSERT_TRUE(root);
    auto* web = find<QQuickItem>(root, "web");
    auto* none = find<QQuickItem>(root, "none");
    EXPECT_EQ(web->property("kind").toString(), "url");
    // The numbers are QtQuick's Image.Status: 1 is ready, 3 is error. The placeholder has to be
    // loaded before its visibility says anything about the screen.
    ASSERT_TRUE(waitUntil([&] { return find(web, "imagePlaceholder")->property("status").toInt() == 1; }));
    EXPECT_TRUE(find<QQuickItem>(web, "imagePlaceholder")->isVisible());
    // The long limit is for the network stack, which may take its time to report the refused
    // connection.
    ASSERT_TRUE(waitUntil([&] { return find(web, "imageShown")->property("status").toInt() == 3; }, 20000));
    EXPECT_TRUE(find<QQuickItem>(web, "imagePlaceholder")->isVisible());
    // Without an address the generic picture is the image proper, not a placeholder, so it is
    // expected in imageShown.
    EXPECT_EQ(none->property("kind").toString(), "generic");
    EXPECT_FALSE(find<QQuickItem>(none, "imagePlaceholder")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return find(none, "imageShown")->property("status").toInt() == 1; }));
}

TEST_F(Controls, CutTextGetsItsTooltip)
{
    // Both texts are the same and only the width differs, 600 against 60, so the tooltip can
    // depend on nothing but the cut.
    QQuickItem* root = scene(R"(
        OverflowingText { objectName: "fits"; width: 600; text: "Firefox Extended Support Release" }
        OverflowingText { objectName: "cut"; y: 40; width: 60; text: "Firefox Extended Support Release" })");
    ASSERT_TRUE(root);
    ASSERT_TRUE(waitUntil([&] { return find(root, "cut")->property("truncated").toBool(); }));
    EXPECT_TRUE(find(root, "cut")->property("tooltipEnabled").toBool());
    EXPECT_FALSE(find(root, "fits")->property("tooltipEnabled").toBool());
}

TEST_F(Controls, SplitButtonWithoutMainActionStillOffersItsMenuThroughTheConnectionCheck)
{
    // Inside the option's function "parent" is the parent of the split button, that is the scene's
    // root, where the "ran" flag lives.
    QQuickItem* root = scene(R"(
        property bool ran: false
        SplitButton { objectName: "split"; label: "Install"
            options: [ { label: "Reinstall", action: function() { parent.ran = true } } ]
            onCheckConnection: (action) => Window.window.checkConnection(action) })");
    ASSERT_TRUE(root);
    // No main action is set, so the main part of the button is disabled while the menu keeps its
    // option.
    EXPECT_FALSE(find(root, "splitButtonMain")->property("enabled").toBool());
    QObject* split = find(root, "split");
    // The function is taken out of the first option and sent with the checkConnection signal,
    // which stands in for choosing the menu entry by mouse.
    const QVariant option = split->property("options").toList().value(0).toMap().value("action");
    QMetaObject::invokeMethod(split, "checkConnection", Q_ARG(QVariant, option));
    // The fixture has no daemon, so the window's check opens the error dialog and keeps the action
    // back; "ran" stays false.
    ASSERT_TRUE(waitUntil([&] { return shell->window()->findChild<QObject*>("connectionErrorModal"); }));
    EXPECT_FALSE(root->property("ran").toBool());
}

TEST_F(Controls, FailedToLoadDataLeavesOutTheServerLinesWhenTheDaemonLinkIsDown)
{
    QQuickItem* root = scene(R"(
        FailedToLoadData { objectName: "server" }
        FailedToLoadData { objectName: "daemon"; y: 200; daemonLinkDown: true })");
    ASSERT_TRUE(root);
    // Both instances contain items with the same names, so the search first goes to the instance
    // and only then to the lines within it.
    auto lines = [&](const char* name) { return find(find(root, name), "failedToLoadLines"); };
    EXPECT_TRUE(lines("server")->property("visible").toBool());
    EXPECT_FALSE(lines("daemon")->property("visible").toBool());
    EXPECT_EQ(find(find(root, "daemon"), "failedToLoadTitle")->property("text").toString(), "Failed to load data");
}

TEST_F(Controls, MessageStripsWaitInLine)
{
    QQuickWindow* window = shell->window();
    QObject* bar = window->findChild<QObject*>("snackBar");
    ASSERT_TRUE(bar);
    // A link the facility refuses: the error strip names it.
    shell->state().openUrl("x-unknown://thing");
    // The strip comes from the refusing opener that SetUp gave to the state.
    ASSERT_TRUE(waitUntil([&] { return bar->property("showing").toBool(); }));
    EXPECT_EQ(bar->property("currentText").toString(), "Could not launch x-unknown://thing");
    EXPECT_EQ(bar->property("currentType").toString(), "error");

    // Functions written in QML take untyped arguments, so the call matches only when each is
    // passed as a QVariant.
    QMetaObject::invokeMethod(window, "showSnackBar", Q_ARG(QVariant, "Pages successfully installed"),
                              Q_ARG(QVariant, "success"));
    // The error strip stays until closed; the success strip waits behind it.
    EXPECT_FALSE(waitUntil([&] { return bar->property("currentType").toString() != "error"; }, 300));
    // The next message is read right after this call with no wait between, so closing must bring
    // it forward at once.
    QMetaObject::invokeMethod(bar, "closeCurrent");
    EXPECT_EQ(bar->property("currentText").toString(), "Pages successfully installed");
    // A success strip goes by itself after its 3 seconds.
    ASSERT_TRUE(waitUntil([&] { return !bar->property("showing").toBool(); }, 6000));
}

TEST_F(Controls, MultiScrollbarGutterFollowsTheBarInUse)
{
    // pauseMs() hands out a reference to a shared setting. It is shortened only while the scene is
    // built and set back before the first ASSERT, so an early return cannot leave the short pause
    // to later tests.
    ScrollbarActivity::pauseMs() = 100;
    QQuickItem* root = scene(R"(
        MultiScrollbar { objectName: "area"; width: 400; height: 300; contentWidth: 1200; contentHeight: 2000
            Rectangle { width: 1200; height: 2000; color: "#DDEEFF" } })");
    ScrollbarActivity::pauseMs() = 600;
    ASSERT_TRUE(root);
    auto* area = find<QQuickItem>(root, "area");
    auto* verticalBar = find<QQuickItem>(root, "verticalScrollbar");
    auto* verticalGutter = find<QQuickItem>(root, "verticalGutter");
    auto* horizontalGutter = find<QQuickItem>(root, "horizontalGutter");
    auto* verticalView = find<QQuickItem>(root, "scrollView");
    ASSERT_TRUE(area && verticalBar && verticalGutter && horizontalGutter && verticalView);
    EXPECT_EQ(verticalGutter->width(), 12);
    EXPECT_EQ(horizontalGutter->height(), 12);
    EXPECT_EQ(verticalGutter->opacity(), 0);

    // Over the vertical bar: its gutter shows, the other one stays hidden.
    const QPointF overBar = verticalBar->mapToScene(QPointF(verticalBar->width() / 2, verticalBar->height() / 2));
    // Scene and window coordinates are the same here, so the mapped centre of the bar can be used
    // for the mouse directly.
    QTest::mouseMove(shell->window(), overBar.toPoint());
    ASSERT_TRUE(waitUntil([&] { return verticalGutter->opacity() == 1; }));
    EXPECT_EQ(horizontalGutter->opacity(), 0);

    // Away from it: gone again after the pause and the fade.
    QTest::mouseMove(shell->window(), area->mapToScene(QPointF(50, 50)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return verticalGutter->opacity() == 0; }));

    // Scrolling the content shows the vertical gutter while it moves.
    QObject* state = area->property("verticalState").value<QObject*>();
    ASSERT_TRUE(state);
    // Start and end of the scrolling are waited for separately. A single wait for "not scrolling"
    // could succeed before the flick had begun.
    bool sawScrolling = false;
    // A negative speed moves the content towards its end, so contentY grows.
    QMetaObject::invokeMethod(verticalView, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -3000));
    ASSERT_TRUE(waitUntil([&] {
        sawScrolling = sawScrolling || state->property("isScrolling").toBool();
        return sawScrolling;
    }));
    ASSERT_TRUE(waitUntil([&] { return !state->property("isScrolling").toBool(); }, 15000));
    EXPECT_GT(verticalView->property("contentY").toReal(), 0);
    EXPECT_FALSE(area->property("horizontalState").value<QObject*>()->property("inUse").toBool());
}

TEST_F(Controls, MultiScrollbarEachAxisReportsOnlyItsOwnScrolling)
{
    QQuickItem* root = scene(R"(
        MultiScrollbar { objectName: "area"; width: 400; height: 300; contentWidth: 1200; contentHeight: 2000
            Rectangle { width: 1200; height: 2000; color: "#DDEEFF" } })");
    ASSERT_TRUE(root);
    auto* area = find<QQuickItem>(root, "area");
    auto* view = find<QQuickItem>(root, "scrollView");
    ASSERT_TRUE(area && view);
    QObject* verticalState = area->property("verticalState").value<QObject*>();
    QObject* horizontalState = area->property("horizontalState").value<QObject*>();
    // Latched on each poll: the horizontal state could switch on and off again during the scroll,
    // and a look at the end alone would miss it.
    bool horizontalUsed = false;
    const QPointF inside = area->mapToScene(QPointF(100, 100));
    auto wheel = [&](QPoint angle) {
        // Wheel angles count 120 for one notch of a common mouse, so 240 is two notches; negative
        // y turns downwards. sendEvent delivers the event before it returns.
        QWheelEvent event(inside, shell->window()->mapToGlobal(inside), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(shell->window(), &event);
    };

    // A vertical turn scrolls down and tells the vertical state only.
    wheel(QPoint(0, -240));
    ASSERT_TRUE(waitUntil([&] {
        horizontalUsed = horizontalUsed || horizontalState->property("inUse").toBool();
        // Both parts are needed: before the turn takes effect the state is not scrolling either,
        // but contentY is still 0.
        return view->property("contentY").toReal() > 0 && !verticalState->property("isScrolling").toBool();
    }, 15000));
    EXPECT_EQ(view->property("contentX").toReal(), 0);
    EXPECT_FALSE(horizontalUsed);

    // A sideways fling scrolls right, tells the horizontal state and leaves the vertical
    // position alone.
    const qreal y = view->property("contentY").toReal();
    bool horizontalScrolled = false;
    bool verticalUsed = false;
    QMetaObject::invokeMethod(view, "flick", Q_ARG(qreal, -3000), Q_ARG(qreal, 0));
    ASSERT_TRUE(waitUntil([&] {
        horizontalScrolled = horizontalScrolled || horizontalState->property("isScrolling").toBool();
        verticalUsed = verticalUsed || verticalState->property("isScrolling").toBool();
        // The latch keeps the wait from ending before the fling has started.
        return horizontalScrolled && !horizontalState->property("isScrolling").toBool();
    }, 15000));
    EXPECT_GT(view->property("contentX").toReal(), 0);
    // An exact comparison on purpose: the sideways fling may not shift the vertical position at
    // all.
    EXPECT_EQ(view->property("contentY").toReal(), y);
    EXPECT_FALSE(verticalUsed);
}

} // namespace
