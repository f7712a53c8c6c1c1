// The fileset screens in a real window: the details screen against the fake daemon (what it
// shows of a fileset, its Reinstall request, the way home for a fileset the daemon does not
// list), and the catalogue entry with its action area, confirmation and outcome dialogs
// against a scripted client.
#include "portal/src/KioskApp.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/screens/fileset/FilesetActionsState.h"
#include "portal/src/screens/fileset/FilesetView.h"
#include "portal/src/services/DesktopPlatformService.h"

#include "support/QuickItems.h"
#include "support/FakeDaemon.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

using portaltest::findItem;
using portaltest::textOf;
using portaltest::waitUntil;

// Gives the whole message, with the state proper under "controllerState". Each call reads the file
// anew, so a test may change its copy and send it without touching what other tests get.
QJsonObject connectedState()
{
    return QJsonDocument::fromJson(portaltest::readFile(portaltest::testdata("controller_state.json"))).object();
}

// Items made by a Repeater or a Loader are visual children only.
QList<QQuickItem*> itemsNamed(QQuickItem* item, const QString& name)
{
    // A null item gives an empty list, so the result of find can be passed in unchecked; the size
    // or the values then show that something was missing.
    QList<QQuickItem*> found;
    if (!item)
        return found;
    if (item->objectName() == name)
        found << item;
    // Goes on below a match as well, so nested items of the same name are collected, parents ahead
    // of their children.
    for (QQuickItem* child : item->childItems())
        found << itemsNamed(child, name);
    return found;
}

// isVisible already takes hidden ancestors into account, while opacity is the item's own. Null
// counts as not shown, so a negative check holds for an item that does not exist as well as for a
// hidden one; where the difference matters, the tests check the pointer itself.
bool shown(QQuickItem* item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

// A picture to look at, beside the compared ones.
void saveShot(QQuickWindow& window, const QString& name)
{
    // The folder is created on demand, and mkpath also succeeds when it is already there.
    QDir().mkpath(QStringLiteral(HX_UI_ARTEFACT_DIR));
    portaltest::grabWindow(window).save(QStringLiteral(HX_UI_ARTEFACT_DIR "/") + name + QStringLiteral(".png"));
}

void click(QQuickWindow* window, QQuickItem* item, QPointF at = {})
{
    // This ends only the helper, not the test that called it; the failure is still recorded.
    ASSERT_TRUE(item);
    // The point is in the item's own coordinates, and the null point stands for the centre: an
    // item of 100 x 32 is clicked at (50, 16). An explicit (0, 0) is null too and therefore also
    // means the centre.
    const QPointF local = at.isNull() ? QPointF(item->width() / 2, item->height() / 2) : at;
    QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

// Base of the fixtures below, which own the client and call startShell with it. Members of a
// derived class are destroyed before those of its base, so without the reset in TearDown the shell
// would outlive its client.
class Shell : public ::testing::Test {
protected:
    // The window's home screen holds the client the derived fixtures own: the window goes first.
    void TearDown() override { shell.reset(); }
    void startShell(ServerApi& api)
    {
        WindowOptions options = getDefaultWindowOptions(QSize(1024, 600), defaultUiSettingsData());
        shell = std::make_unique<KioskApp>(api, std::make_unique<TranslateEn>(), defaultUiSettingsData(), options);
        // Links opened through the state end up in the openUrl list, where a test can read them,
        // and no browser starts.
        shell->state().setOpenUrlService(&openUrl);
        ASSERT_TRUE(shell->start());
        shell->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
    }
    // The body is the root object itself and has no parent yet. The caller gives it a place,
    // either by push or by setParentItem. As in other value-returning helpers, a QML error is
    // recorded and null returned.
    QQuickItem* scene(const QByteArray& body)
    {
        QQmlComponent component(&shell->engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\n" + body, QUrl("qrc:/qml/TestScene.qml"));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        EXPECT_TRUE(item) << component.errorString().toStdString();
        return item;
    }
    // Returns once the navigator's transition is over.
    void push(QQuickItem* item)
    {
        // Both arguments go as QVariant because the function is written in QML; the second one is
        // left empty.
        QMetaObject::invokeMethod(shell->window(), "pushRoute", Q_ARG(QVariant, QVariant::fromValue(item)),
                                  Q_ARG(QVariant, QVariant()));
        QObject* navigator = shell->window()->findChild<QObject*>("navigator");
        // Clicks aim at where an item is at that moment, so a page still sliding in would be
        // missed.
        EXPECT_TRUE(waitUntil([&] { return !navigator->property("busy").toBool(); }));
    }
    QQuickItem* root() const { return shell->window()->contentItem(); }
    // Popups are drawn in the overlay, outside the content item, so find has to search there as a
    // second step. With the same name in both places the one in the content wins.
    QQuickItem* overlay() const { return shell->window()->property("overlay").value<QQuickItem*>(); }
    QQuickItem* find(const QString& name) const
    {
        if (QQuickItem* item = findItem(root(), name))
            return item;
        return overlay() ? findItem(overlay(), name) : nullptr;
    }
    // The open one: closed dialogs linger until their deferred deletion.
    QObject* popup(const char* name) const
    {
        // Prefers an open popup. With none open it returns the last one found, perhaps closed and
        // about to go, or null if there is none. The result alone does not mean "open"; popupOpen
        // asks for the visible property again.
        const QList<QObject*> all = shell->window()->findChildren<QObject*>(name);
        for (QObject* p : all) {
            if (p->property("visible").toBool())
                return p;
        }
        return all.isEmpty() ? nullptr : all.last();
    }
    bool popupOpen(const char* name) const
    {
        QObject* p = popup(name);
        return p && p->property("visible").toBool();
    }

    portaltest::RecordingOpenUrlService openUrl;
    std::unique_ptr<KioskApp> shell;
};

// Runs the real client against a fake daemon: requests of the screens go out through the client to
// the daemon, and the states the daemon sends come back the same way to the screens.
class DetailsScreen : public Shell {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(daemon.started()) << daemon.errorOutput().toStdString();
        // Scripted before the client is made, so the answer is in place whenever the user name is
        // asked for.
        runner.script(KioskChannels::kNative, "getLoggedInUserName", MethodReply::value(QStringLiteral("alice")));
        // The port is known only from the running daemon, so the configuration is made here and
        // not as a plain member. The relay entry must be in it before the client is built; the
        // information screen test expects it back as "1. relay1.example.com:8080".
        configuration = std::make_unique<portaltest::FixedConfigurationService>(daemon.port());
        configuration->configuration.draviks[0] = DravikConfig{"relay1.example.com", 8080};
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
        startShell(*api);
        api->init();
        // The state may be sent only once the client is connected, as there is nobody to receive
        // it before.
        ASSERT_FALSE(daemon.waitForEvent("connected").isEmpty());
        daemon.send(connectedState());
        // Sending is not arriving: the wait ends when the client has taken the state in, and only
        // then can the home screen be expected to fill.
        ASSERT_TRUE(waitUntil([&] { return api->controllerState().has_value(); }));
        settleHomeScreen();
    }
    // The home screen under every pushed screen fetched the catalogue and raised the restart
    // dialog the state asks for; closed here so the screens under test are reachable.
    void settleHomeScreen()
    {
        // The test state lists two filesets, so a count of 2 shows that the catalogue has arrived.
        ASSERT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "2"; }));
        // The state wants a restart: the home screen raises the restart dialog.
        EXPECT_TRUE(waitUntil([&] { return popupOpen("rebootModal"); }));
        // Goes through each dialog of that name and not just the one popup() would pick, so none
        // is left open over the screens under test.
        for (QObject* p : shell->window()->findChildren<QObject*>("rebootModal"))
            QMetaObject::invokeMethod(p, "close");
        EXPECT_TRUE(waitUntil([&] { return !popupOpen("rebootModal"); }));
    }
    // The daemon also receives requests the test does not care about, such as those the screens
    // make to fill themselves, so up to ten messages are looked through. An empty object comes
    // back when nothing more arrives or when ten messages of other types went by; callers check
    // for isEmpty.
    QJsonObject receivedOf(const QString& type)
    {
        for (int i = 0; i < 10; ++i) {
            const QJsonObject event = daemon.waitForReceived();
            if (event.isEmpty() || event.value("msgType").toString() == type)
                return event;
        }
        return {};
    }

    // First in the list and so destroyed last: the client, declared at the end, goes while the
    // daemon and its services still exist.
    portaltest::FakeDaemon daemon;
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    std::unique_ptr<portaltest::FixedConfigurationService> configuration;
    std::unique_ptr<HxcldServerApi> api;
};

TEST_F(DetailsScreen, ShowsTheFilesetAndSendsReinstall)
{
    QQuickItem* screen = scene("DesktopFilesetDetailsScreen { revisionId: 4711 }");
    push(screen);
    // The title becoming visible is the sign that the details have been loaded; the checks after
    // it need no waits of their own.
    ASSERT_TRUE(waitUntil([&] { return shown(find("detailsTitle")); }));
    EXPECT_EQ(textOf(find("detailsTitle")), "Firefox");
    EXPECT_EQ(textOf(find("detailsPublisher")), "Mozilla");
    EXPECT_TRUE(shown(find("rebootBadge")));
    EXPECT_EQ(textOf(find("statusBadgeText")), "Installed");
    // The update indicator belongs to the catalogue: the details page has no update badge.
    EXPECT_FALSE(shown(find("updateBadge")));
    EXPECT_TRUE(shown(find("descriptionSection")));
    EXPECT_FALSE(shown(find("readMoreButton")));
    QStringList values;
    // The values are read in the order of the visual tree, so the comparison covers their sequence
    // on the page too.
    for (QQuickItem* item : itemsNamed(find("filesetInformation"), "informationValue"))
        values << textOf(item);
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    EXPECT_EQ(values, (QStringList{"1 Mar 2024", "124.0", "123 GB"}));
    EXPECT_FALSE(shown(find("detailsNoConnectionMessage")));
    EXPECT_TRUE(shown(find("reinstallButton")));
    EXPECT_FALSE(shown(find("appStoreButton")));

    // Taken before the click, so the picture shows the page at rest without a pressed or busy
    // button.
    const QImage shot = portaltest::grabWindow(*shell->window());
    const auto compared = portaltest::compareWithReference(shot, "details_installed_en");
    EXPECT_TRUE(compared.ok) << compared.detail.toStdString();

    click(shell->window(), find("reinstallButton"));
    const QJsonObject reinstall = receivedOf("reinstallReq");
    ASSERT_FALSE(reinstall.isEmpty());
    // Looks for the id in the text of the whole message, so the check does not depend on which
    // field carries it or whether it is a number or a string.
    EXPECT_TRUE(QJsonDocument(reinstall).toJson().contains("4711"));
}

// The daemon refuses the uninstall (here: the portal's account is not signed in): it answers
// with its state again, the fileset as it was and carrying why. The portal says only that it was
// not done and why (no "successfully requested" first), keeps the fileset's status and offers
// the uninstall again instead of waiting for it.
TEST_F(DetailsScreen, ARefusedUninstallIsShownAsRefused)
{
    // Set up before the first action so that strips that come and go between two polls are
    // recorded too. In each entry argument 0 is the text and argument 1 the type; the loop at the
    // end reads them.
    QSignalSpy strips(&shell->state(), &KioskAppState::snackBarRequested);
    push(scene("DesktopFilesetDetailsScreen { revisionId: 4711 }"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("detailsTitle")); }));
    // Looked up once and used as the starting point, because the catalogue entries of the home
    // screen below have action buttons with the same names.
    QQuickItem* actions = find("detailsActions");
    ASSERT_EQ(textOf(findItem(actions, "filesetActionLabel")), "Uninstall");
    click(shell->window(), findItem(actions, "filesetActionButton"));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("confirmUninstallDialog"); }));
    saveShot(*shell->window(), "confirm_uninstall_en");
    // Emits the button's signal directly, so the step does not depend on where the dialog is or
    // how far its opening animation has come.
    QMetaObject::invokeMethod(popup("confirmUninstallDialog")->findChild<QObject*>("confirmUninstallOk"), "clicked");
    // The refusal below may only follow once the request has reached the daemon, or it would be no
    // answer to it.
    ASSERT_FALSE(receivedOf("uninstallReq").isEmpty());
    // On its way: no button to press again.
    EXPECT_NE(textOf(findItem(actions, "filesetActionLabel")), "Uninstall");

    // The daemon refuses at once, as it reads the request.
    QJsonObject answer = connectedState();
    // Qt's JSON objects are values, so each toObject gives a copy. The change is therefore written
    // back from the inside out: refused into filesets, filesets into body, body into answer. Leave
    // out one step and the daemon would send the unchanged state.
    QJsonObject body = answer.value("controllerState").toObject();
    QJsonArray filesets = body.value("fileset").toArray();
    QJsonObject refused = filesets.at(0).toObject();
    refused["errorMessage"] = "Your account is not signed in on this computer";
    filesets[0] = refused;
    body["fileset"] = filesets;
    answer["controllerState"] = body;
    daemon.send(answer);

    // The strip shows the portal's own wording, longer than the errorMessage sent above, so the
    // refusal was recognised and not just passed through.
    EXPECT_TRUE(waitUntil([&] {
        return textOf(findItem(root(), "snackBarText"))
               == "Not done: this account is not signed in on this computer. Sign in to install or change apps.";
    }));
    // Searched for again on each poll, since the new state may have replaced the items found
    // earlier.
    EXPECT_TRUE(waitUntil([&] { return textOf(findItem(find("detailsActions"), "filesetActionLabel")) == "Uninstall"; }));
    EXPECT_TRUE(shown(find("filesetStatusView")));
    EXPECT_EQ(textOf(find("statusBadgeText")), "Installed");
    // The daemon's next plain state changes nothing more.
    daemon.send(connectedState());
    // Waits a little longer than the portal waits for a request to be accepted. A timer left over
    // from the refused request would have run out by then and shown itself in the label or the
    // status.
    QTest::qWait(FilesetActionsState::acceptanceWaitMs() + 300);
    EXPECT_EQ(textOf(findItem(find("detailsActions"), "filesetActionLabel")), "Uninstall");
    EXPECT_EQ(textOf(find("statusBadgeText")), "Installed");
    // Never the green strip of an accepted request, before or after.
    for (const QList<QVariant>& strip : strips)
        EXPECT_NE(strip.at(1).toString(), "success") << strip.at(0).toString().toStdString();
    EXPECT_NE(textOf(findItem(root(), "snackBarText")), "Uninstallation successfully requested");
}

TEST_F(DetailsScreen, AFilesetTheDaemonDoesNotListSendsTheUserHome)
{
    auto* navigator = qobject_cast<QQuickItem*>(shell->window()->findChild<QObject*>("navigator"));
    int deepest = 1;
    // Calls pushRoute directly instead of push: that helper waits for the transition to end, and
    // by then the screen may already be gone again. Read right away, the depth is 2, home and
    // details; it then has to fall back to 1.
    QMetaObject::invokeMethod(shell->window(), "pushRoute",
                              Q_ARG(QVariant, QVariant::fromValue(scene("DesktopFilesetDetailsScreen { revisionId: 999 }"))),
                              Q_ARG(QVariant, QVariant()));
    deepest = std::max(deepest, navigator->property("depth").toInt());
    EXPECT_EQ(deepest, 2);
    ASSERT_TRUE(waitUntil([&] { return navigator->property("depth").toInt() == 1; }));
}

TEST_F(DetailsScreen, HomeScreenCountsTheCatalogueAndNarrowsItBySearch)
{
    ASSERT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "2"; }));
    // Counts only entries that can be seen, since filtered ones could stay in the tree as hidden
    // items. The label and the grid are thus checked independently of each other.
    auto shownEntries = [&] {
        int n = 0;
        for (QQuickItem* item : itemsNamed(find("filesetsGrid"), "filesetItem"))
            n += shown(item) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shownEntries(), 2);
    EXPECT_FALSE(shown(find("noSearchResults")));
    EXPECT_FALSE(shown(find("homeNoConnectionMessage")));
    EXPECT_GE(itemsNamed(find("categoriesList"), "categoryRow").size(), 1);

    // Writing the property stands in for typing. Of the two filesets only Firefox contains "fire",
    // so the count goes from 2 to 1.
    find("searchField")->setProperty("text", "fire");
    ASSERT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "1"; }));
    // The label and the grid need not change in the same moment, so the grid gets a wait of its
    // own.
    EXPECT_TRUE(waitUntil([&] { return shownEntries() == 1; }));
    find("searchField")->setProperty("text", "nothing like this");
    ASSERT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "0"; }));
    EXPECT_TRUE(shown(find("noSearchResults")));
}

TEST_F(DetailsScreen, ALongCategoryNameScrollsTheSidebarSideways)
{
    QByteArray state = portaltest::readFile(portaltest::testdata("controller_state.json"));
    // Replaces in the raw text, in each place where the name occurs, before it is parsed. The
    // quotes belong to the pattern, so a longer string that merely contains the word is left
    // alone.
    state.replace("\"Browsers\"", "\"Browsers and office tools for all\"");
    daemon.send(QJsonDocument::fromJson(state).object());

    QQuickItem* list = find("categoriesList");
    ASSERT_TRUE(list);
    // How far the list can be moved sideways: content 300 wide in a list of 256 gives 44, and 0
    // means that the names fit.
    const auto extent = [&] { return list->property("contentWidth").toReal() - list->width(); };
    ASSERT_TRUE(waitUntil([&] { return extent() > 20; }));
    // Every row's highlight spans the whole scrolled width.
    const QList<QQuickItem*> rows = itemsNamed(list, "categoryRow");
    // With only the long row present, the comparison below would say nothing about the short ones.
    ASSERT_GE(rows.size(), 2);
    for (QQuickItem* row : rows)
        EXPECT_EQ(row->width(), list->property("contentWidth").toReal());

    // The divider moved so that the name fits: the sidebar is re-measured and scrolls no more.
    QQuickItem* pane = find("desktopHomeSidebar");
    // SplitView.preferredWidth is an attached property, which setProperty does not reach.
    // QQmlProperty needs the item's context to make sense of the name SplitView.
    QQmlProperty(pane, "SplitView.preferredWidth", qmlContext(pane)).write(480);
    // Both conditions have to hold in the same poll: the width may already be 480 while the
    // content is still measured for the old one.
    ASSERT_TRUE(waitUntil([&] { return pane->width() == 480 && extent() == 0; }));
    for (QQuickItem* row : itemsNamed(list, "categoryRow"))
        EXPECT_EQ(row->width(), list->width());

    // And back: narrow again, sideways scrolling again.
    QQmlProperty(pane, "SplitView.preferredWidth", qmlContext(pane)).write(256);
    // Narrowing it again shows that the measured width follows in both directions and does not
    // stay at what the wide pane gave.
    EXPECT_TRUE(waitUntil([&] { return extent() > 20; }));
}

TEST_F(DetailsScreen, InvitationButtonOpensThePanelWithItsEmptyView)
{
    ASSERT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "2"; }));
    // No invitation is waiting in the test state, so the button carries no dot, and the panel has
    // only its empty view to show.
    EXPECT_FALSE(shown(find("vppInvitationDot")));
    click(shell->window(), find("vppUserDialogButton"));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("vppUserDialog"); }));
    EXPECT_TRUE(waitUntil([&] { return shown(find("vppDialogEmpty")); }));
    EXPECT_FALSE(shown(find("vppDialogNote")));
    EXPECT_EQ(textOf(find("vppDialogTitle")), "Organizations");
    click(shell->window(), find("vppDialogClose"));
    EXPECT_TRUE(waitUntil([&] { return !popupOpen("vppUserDialog"); }));
}

TEST_F(DetailsScreen, StoreAppOffersTheStoreAndNoReinstall)
{
    // The second fileset of the test state is a store app, so the page offers the store in place
    // of Reinstall.
    push(scene("DesktopFilesetDetailsScreen { revisionId: 4712 }"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("detailsTitle")); }));
    EXPECT_TRUE(shown(find("appStoreButton")));
    EXPECT_FALSE(shown(find("reinstallButton")));
    EXPECT_EQ(textOf(find("statusBadgeText")), "No VPP token is configured.");
    // The recording service only notes the address, so the list shows both that the button worked
    // and that it was pressed through once.
    click(shell->window(), find("appStoreButton"));
    ASSERT_TRUE(waitUntil([&] { return !openUrl.opened.isEmpty(); }));
    EXPECT_EQ(openUrl.opened, QStringList{"https://apps.example.invalid/pages"});
}

// Gives an entry whose state allows both installing and uninstalling, so only its status decides
// which action is offered; tests override single fields for other cases. Description and reboot
// mode keep their defaults. The status object is held by a shared pointer, so copies of the model
// share it and a change through one shows in all of them.
FilesetModel catalogueEntry(qint64 id, const QString& title, FilesetStatus status, FilesetType type = FilesetType::app)
{
    FilesetModel model;
    model.filesetRevisionId = id;
    model.title = title;
    model.type = type;
    model.categoryName = QStringLiteral("Browsers");
    model.installationStatus = std::make_shared<FilesetInstallationStatusModel>();
    model.installationStatus->status = status;
    model.installability = FilesetInstallability::installable;
    model.uninstallability = FilesetInstallability::uninstallable;
    return model;
}

// Runs the screens against a scripted client without a daemon. Requests are noted in api.sent as
// text such as "install 2", and tests set the fields of api to change what the screens find.
class Catalogue : public Shell {
protected:
    void SetUp() override { startShell(api); }

    // One entry per model, in a column; returns the entries.
    QList<QQuickItem*> entries(const QList<FilesetModel>& models)
    {
        // On a page of their own above the home screen.
        QQuickItem* page = scene("Rectangle { color: \"#FAFAFA\" }");
        // The page is pushed before it is filled, so the entries are laid out at their final place
        // and the home screen is covered.
        push(page);
        QQuickItem* column = scene("Column { spacing: 16; x: 0; y: 0; width: 560 }");
        column->setParentItem(page);
        QList<QQuickItem*> items;
        for (const FilesetModel& model : models) {
            // The column becomes the parent of the view, so the view lives as long as the entry
            // that shows it.
            auto* view = new FilesetView(model, shell->state().translate(), column);
            // The counter rises with each open signal, so a test can tell one tap from two as well
            // as from none.
            QQuickItem* item = scene("FilesetItem { width: 560; property int opened: 0; onOpen: function(f) { opened++ } }");
            // The cast puts a plain QObject pointer into the variant, the type QML can take for an
            // object property.
            item->setProperty("fileset", QVariant::fromValue(static_cast<QObject*>(view)));
            item->setParentItem(column);
            items << item;
        }
        return items;
    }

    portaltest::FakeServerApi api;
};

TEST_F(Catalogue, EntriesShowTheirIndicatorsAndOpenOnATap)
{
    // Three kinds of entry: an update that forces a restart, a failed installation, and one that
    // is held back by a dependency. Each indicator is thus seen both present and absent across the
    // list or on the right entry only.
    FilesetModel update = catalogueEntry(1, "macOS 15.4", FilesetStatus::notInstalled, FilesetType::update);
    update.rebootMode = FilesetRebootMode::hard;
    update.description = "<p>Security <b>fixes</b></p>";
    FilesetModel failed = catalogueEntry(2, "Slack", FilesetStatus::installationError);
    FilesetModel blocked = catalogueEntry(3, "Tool", FilesetStatus::notInstalled);
    blocked.installability = FilesetInstallability::dependencyIsNotInstallable;
    const QList<QQuickItem*> items = entries({update, failed, blocked});
    // The entries get their height from the layout, and a click before that would miss them.
    ASSERT_TRUE(waitUntil([&] { return items[0]->height() > 0; }));

    EXPECT_TRUE(shown(findItem(items[0], "rebootIndicator")));
    EXPECT_TRUE(shown(findItem(items[0], "updateIndicator")));
    EXPECT_FALSE(shown(findItem(items[0], "problemIndicator")));
    EXPECT_EQ(findItem(items[0], "rebootIndicator")->property("message").toString(), "Device will restart during installation");
    // The markup is stripped for the card: "<p>Security <b>fixes</b></p>" becomes one plain line.
    EXPECT_EQ(textOf(findItem(items[0], "filesetItemDescription")), "Security fixes");
    // The highlighted border of a pending update.
    const QColor border = items[0]->property("border").value<QObject*>()->property("color").value<QColor>();
    // The tolerance covers the rounding of the stored colour channels.
    EXPECT_NEAR(border.alphaF(), 0.2, 0.01);
    EXPECT_EQ(findItem(items[1], "problemIndicator")->property("message").toString(), "Installation failed");
    EXPECT_EQ(findItem(items[2], "problemIndicator")->property("message").toString(), "Fileset has an uninstallable dependency");
    EXPECT_EQ(textOf(findItem(items[2], "filesetItemDescription")), "No Description");

    const QImage shot = portaltest::grabWindow(*shell->window());
    const auto compared = portaltest::compareWithReference(shot, "catalogue_entries_en");
    EXPECT_TRUE(compared.ok) << compared.detail.toStdString();

    // A tap on the card opens it; a tap on Install sends the request and opens nothing.
    click(shell->window(), findItem(items[1], "filesetItemDescription"));
    EXPECT_EQ(items[1]->property("opened").toInt(), 1);
    // The third entry's button is visible but disabled. The tap must neither send a request nor
    // reach the card below, so the entry's counter stays at 0.
    QQuickItem* install = findItem(items[2], "filesetActionButton");
    ASSERT_TRUE(shown(install));
    click(shell->window(), install, QPointF(40, 16));
    QTest::qWait(20);
    // The dependency problem makes Install disabled: the tap is absorbed.
    EXPECT_TRUE(api.sent.isEmpty());
    EXPECT_EQ(items[2]->property("opened").toInt(), 0);
    // The point (40, 16) is chosen over the centre so that the tap lands on the main part of the
    // split button, which asks for the installation, and not on its menu.
    click(shell->window(), findItem(items[1], "filesetActionSplit"), QPointF(40, 16));
    ASSERT_TRUE(waitUntil([&] { return api.sent == QStringList{"install 2"}; }));
    // Still 1 from the earlier tap on the description: the press on the button did not open the
    // card as well.
    EXPECT_EQ(items[1]->property("opened").toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return textOf(findItem(root(), "snackBarText")) == "Installation successfully requested"; }));
}

// While the daemon refuses this account (it is not signed in on this computer), each screen
// says so once in its notice and offers no action; the sign-in brings everything back.
TEST_F(Catalogue, AnAccountThatMayNotActSeesOneNoticeAndNoAction)
{
    api.filesets = {catalogueEntry(1, "Notes", FilesetStatus::notInstalled)};
    FilesetDetailsModel details;
    details.filesetRevisionId = 1;
    details.title = "Notes";
    // The list entry and the details share one status object, so the two screens cannot contradict
    // each other.
    details.installationStatus = api.filesets[0].installationStatus;
    details.installability = FilesetInstallability::installable;
    api.details.insert(1, details);
    // Filling the fields alone tells nobody. The update makes the home screen read the list again,
    // and the count of 1 shows that it has.
    api.emitUpdate(ServerUpdate::appList);
    ASSERT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "1"; }));
    QQuickItem* homeNotice = find("homeNoConnectionMessage");
    ASSERT_TRUE(homeNotice);
    EXPECT_FALSE(shown(homeNotice));

    api.setAccountMayAct(false);
    const QString notice = shell->screens().accountNotice();
    EXPECT_TRUE(notice.startsWith("This account is not signed in on this computer"));
    // Visibility and text are asked for together, so the wait cannot end on a notice that is
    // already shown but still has another text.
    EXPECT_TRUE(waitUntil([&] { return shown(homeNotice) && textOf(homeNotice) == notice; }));
    QObject* entryActions = find("action-1")->property("actions").value<QObject*>();
    ASSERT_TRUE(entryActions);
    EXPECT_FALSE(entryActions->property("enabled").toBool());

    push(scene("DesktopFilesetDetailsScreen { revisionId: 1 }"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("detailsActions")); }));
    EXPECT_TRUE(shown(find("detailsNoConnectionMessage")));
    EXPECT_EQ(textOf(find("detailsNoConnectionMessage")), notice);
    QObject* detailsActions = find("detailsActions")->property("actions").value<QObject*>();
    ASSERT_TRUE(detailsActions);
    EXPECT_FALSE(detailsActions->property("enabled").toBool());
    // A press does nothing, not even the connection dialog.
    click(shell->window(), findItem(find("detailsActions"), "filesetActionButton"));
    // A negative wait: it gives true as soon as a request or the dialog appears, and only 300 ms
    // without either satisfy the expectation.
    EXPECT_FALSE(waitUntil([&] { return !api.sent.isEmpty() || popupOpen("connectionErrorModal"); }, 300));

    api.setAccountMayAct(true);
    EXPECT_TRUE(waitUntil([&] { return !shown(find("detailsNoConnectionMessage")); }));
    // The same object as before the sign-in, so the open page recovers by itself and need not be
    // opened again.
    EXPECT_TRUE(detailsActions->property("enabled").toBool());
    click(shell->window(), findItem(find("detailsActions"), "filesetActionButton"));
    EXPECT_TRUE(waitUntil([&] { return api.sent.contains("install 1"); })) << api.sent.join(", ").toStdString();
}

TEST_F(Catalogue, UninstallAsksFirstAndCancelSendsNothing)
{
    // The entry is installed, so the main action of its split button is Uninstall.
    const QList<QQuickItem*> items = entries({catalogueEntry(5, "Zoom", FilesetStatus::installed)});
    ASSERT_TRUE(waitUntil([&] { return items[0]->height() > 0; }));
    QQuickItem* uninstall = findItem(items[0], "filesetActionSplit");
    click(shell->window(), uninstall, QPointF(40, 16));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("confirmUninstallDialog"); }));
    EXPECT_EQ(popup("confirmUninstallDialog")->findChild<QObject*>("confirmUninstallText")->property("text").toString(),
              "Are you sure you want to uninstall Zoom?");
    QMetaObject::invokeMethod(popup("confirmUninstallDialog")->findChild<QObject*>("confirmUninstallCancel"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !popupOpen("confirmUninstallDialog"); }));
    // Cancel closes the dialog and leaves the list of requests empty; the next round starts from
    // there.
    EXPECT_TRUE(api.sent.isEmpty());

    // While not connected, C4 opens the connection error dialog over the confirmation.
    api.status = ConnectionStatus::notConnectedToHXCLD;
    api.socket = false;
    click(shell->window(), uninstall, QPointF(40, 16));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("connectionErrorModal"); }));
    // The connection is checked before the question is asked, so no confirmation is open beside
    // the error dialog.
    EXPECT_FALSE(popupOpen("confirmUninstallDialog"));
    QMetaObject::invokeMethod(popup("connectionErrorModal")->findChild<QObject*>("connectionErrorOk"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !popupOpen("connectionErrorModal"); }));
    EXPECT_TRUE(api.sent.isEmpty());

    api.status = ConnectionStatus::connected;
    api.socket = true;
    click(shell->window(), uninstall, QPointF(40, 16));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("confirmUninstallDialog"); }));
    QMetaObject::invokeMethod(popup("confirmUninstallDialog")->findChild<QObject*>("confirmUninstallOk"), "clicked");
    // Compares the whole list, so one request in three rounds is proven: neither the cancelled
    // round nor the one without a connection left anything behind.
    ASSERT_TRUE(waitUntil([&] { return api.sent == QStringList{"uninstall 5"}; }));
    ASSERT_TRUE(waitUntil([&] { return textOf(findItem(root(), "snackBarText")) == "Uninstallation successfully requested"; }));
}

TEST_F(Catalogue, CategoryLabelChoosesItsIcon)
{
    // The parentheses around the braces make QML read them as an object and not as a block of
    // code.
    QQuickItem* column = scene(R"(Column {
        y: 80
        CategoryLabel { objectName: "asset"; category: ({ name: "Tools", iconData: "assets/icons/package.svg" }); iconColor: "#0465DA" }
        CategoryLabel { objectName: "broken"; category: ({ name: "Broken", iconData: "not base64 at all" }) }
        CategoryLabel { objectName: "none"; category: ({ name: "Plain", iconData: "" }) }
        CategoryLabel { objectName: "web"; category: ({ name: "Web", iconData: "http://127.0.0.1:9/x.png" }) }
    })");
    column->setParentItem(root());
    // The kind is what the label made of the icon data, the asset is what ends up on screen; the
    // two can differ.
    struct Row {
        const char* name;
        const char* kind;
        const char* asset;   // the asset icon shown, or nullptr for none
    };
    // The "broken" row shows that difference: its text is taken for encoded bytes, but as these
    // give no picture the icon falls back to the same one as an empty value.
    const Row rows[] = {
        {"asset", "asset", "assets/icons/package.svg"},
        {"broken", "bytes", "assets/icons/data--categorical.svg"},
        {"none", "fallback", "assets/icons/data--categorical.svg"},
    };
    for (const Row& row : rows) {
        QQuickItem* label = findItem(column, row.name);
        ASSERT_TRUE(label) << row.name;
        EXPECT_EQ(label->property("kind").toString(), row.kind) << row.name;
        QQuickItem* icon = findItem(label, "categoryAssetIcon");
        // The icon may appear only after a failed attempt to decode the data, so its visibility is
        // waited for before the asset is read.
        ASSERT_TRUE(waitUntil([&] { return icon->isVisible(); })) << row.name;
        EXPECT_EQ(icon->property("asset").toString(), row.asset) << row.name;
    }
    const QColor tint = findItem(findItem(column, "asset"), "categoryAssetIcon")->property("color").value<QColor>();
    // Only the first label was given a colour, and its icon has to carry that very one.
    EXPECT_EQ(tint, QColor("#0465DA"));
    // An address that cannot be loaded (nothing listens on that port) ends on the fallback icon too.
    QQuickItem* web = findItem(column, "web");
    EXPECT_EQ(web->property("kind").toString(), "url");
    ASSERT_TRUE(waitUntil([&] { return findItem(web, "categoryAssetIcon")->isVisible(); }, 20000));
    // Once the fallback is there the loading sign must be gone, or the label would show both.
    EXPECT_FALSE(findItem(web, "loadingIcon")->isVisible());
}

TEST_F(Catalogue, OutcomeDialogsStackOnOneBackdrop)
{
    FilesetModel licences = catalogueEntry(8, "Keynote", FilesetStatus::appStoreNotEnoughLicenses);
    // Both models look like a request that has just ended: they hold the status from before it and
    // are marked as waiting to be reported. Opening the dialogs depends on that pending report.
    licences.installationStatus->statusBeforeRequest = FilesetStatus::notInstalled;
    licences.installationStatus->reportPending = true;
    FilesetModel invalid = catalogueEntry(9, "Numbers", FilesetStatus::invalid);
    invalid.installationStatus->statusBeforeRequest = FilesetStatus::notInstalled;
    invalid.installationStatus->reportPending = true;
    FilesetView first(licences, shell->state().translate());
    FilesetView second(invalid, shell->state().translate());
    // The window gets two reports in a row. The dialogs are looked up right afterwards without a
    // wait, so each call has to create its dialog before it returns.
    QMetaObject::invokeMethod(shell->window(), "reportFilesetStatus", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&first)));
    QMetaObject::invokeMethod(shell->window(), "reportFilesetStatus", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&second)));
    const QList<QObject*> dialogs = shell->window()->findChildren<QObject*>("installationFailedModal");
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(shell->screens().openStatusDialogCount(), 2);
    // Only the first dialog darkens the window. The second one's barrier is transparent, so that
    // two layers do not add up to a darker backdrop.
    EXPECT_FALSE(dialogs[0]->property("transparentBarrier").toBool());
    EXPECT_TRUE(dialogs[1]->property("transparentBarrier").toBool());
    const QString text = dialogs[0]->findChild<QObject*>("installationFailedText")->property("text").toString();
    EXPECT_TRUE(text.contains("We were unable to process your license for <b>Keynote</b>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<b>Error:</b> Not enough licenses. Please contact your admin.")) << text.toStdString();
    // Trying again would not bring more licences, so this outcome offers no retry, unlike the
    // invalid one.
    EXPECT_FALSE(dialogs[0]->findChild<QQuickItem*>("installationFailedRetry")->isVisible());
    // Try Again of the invalid outcome asks for the installation again.
    QMetaObject::invokeMethod(dialogs[1]->findChild<QObject*>("installationFailedRetry"), "clicked");
    // The request carries id 9, the second dialog's fileset, so the retry acts for its own dialog
    // and not for the one below.
    ASSERT_TRUE(waitUntil([&] { return api.sent == QStringList{"install 9"}; }));
    QMetaObject::invokeMethod(dialogs[0]->findChild<QObject*>("installationFailedCancel"), "clicked");
    // Only the first dialog was cancelled, yet the count reaches 0: the retry had already closed
    // the second.
    ASSERT_TRUE(waitUntil([&] { return shell->screens().openStatusDialogCount() == 0; }));
    // Told once.
    QMetaObject::invokeMethod(shell->window(), "reportFilesetStatus", Q_ARG(QVariant, QVariant::fromValue<QObject*>(&first)));
    // The first report used up the pending mark, so the same fileset opens no second dialog. The
    // short pause would let a late one appear.
    QTest::qWait(10);
    EXPECT_EQ(shell->screens().openStatusDialogCount(), 0);
}

} // namespace

namespace {

// Takes the first row with that label and returns all its values. A missing row gives a text of
// its own instead of an empty list, so a failed comparison tells "no such row" from "row without
// values".
QStringList valuesOfRow(QQuickItem* table, const QString& label)
{
    for (QQuickItem* row : itemsNamed(table, "informationRow")) {
        if (textOf(findItem(row, "rowLabel")) != label)
            continue;
        QStringList values;
        for (QQuickItem* value : itemsNamed(row, "rowValue"))
            values << textOf(value);
        return values;
    }
    return {"<no row>"};
}

TEST_F(DetailsScreen, InformationScreenShowsTheDeviceAndSendsTheVerification)
{
    // The answers have to be in place before the screen opens, because it starts asking on its
    // own. The device data are JSON inside a string, so they are parsed a second time after the
    // message itself; the body of the second answer works the same way.
    daemon.answer("clientStatusReq",
                  QJsonObject{{"msgType", "clientStatusResp"},
                              {"clientStatusResp",
                               QJsonObject{{"requestId", QJsonValue::Null},
                                           {"clientStatusJson",
                                            R"({"clientName": "mac-042", "platform": "macOS 14.4", "modelNumber": 31,
                                                "currentStatus": "Idle", "connectedToServer": true,
                                                "updatesFound": true})"}}}});
    daemon.answer("httpGetReq",
                  QJsonObject{{"msgType", "httpGetResp"},
                              {"httpGetResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                          {"body", R"({"organization_name": "Acme",
                                                                       "organization_short_name": "AC",
                                                                       "organization_phone": "+331234"})"}}}});
    push(scene("DesktopInformationScreen {}"));
    // Loading until the first refresh tick brought the device data.
    EXPECT_TRUE(shown(find("informationLoading")));
    // Stricter than "not shown": while the screen is loading, the button must not exist at all.
    EXPECT_FALSE(find("verifyButton"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("verifyButton")); }, 10000));
    EXPECT_FALSE(shown(find("informationLoading")));

    EXPECT_EQ(valuesOfRow(find("deviceTable"), "Name"), QStringList{"mac-042"});
    EXPECT_EQ(valuesOfRow(find("deviceTable"), "Platform"), QStringList{"macOS 14.4"});
    EXPECT_EQ(valuesOfRow(find("serverTable"), "Status"), QStringList{"Idle"});
    // Put together from two fields of the answer: connectedToServer gives the first part and
    // updatesFound the words in brackets.
    EXPECT_EQ(valuesOfRow(find("serverTable"), "Server Connection"), QStringList{"Connected (updates found)"});
    // The full name with the short one in brackets. The phone number was sent and gets its line;
    // no address for mail was sent, so that line stays hidden.
    EXPECT_EQ(textOf(find("companyName")), "Acme (AC)");
    EXPECT_TRUE(shown(find("companyPhone")));
    EXPECT_FALSE(shown(find("companyEmail")));
    EXPECT_FALSE(shown(find("infoNoConnectionMessage")));
    EXPECT_TRUE(shown(find("desktopFooter")));
    QStringList relays;
    for (QQuickItem* line : itemsNamed(find("draviksCard"), "dravikLine"))
        relays << textOf(line);
    // The entry comes from the configuration written in SetUp, not from the daemon, and the
    // numbering starts at 1.
    EXPECT_EQ(relays, QStringList{"1. relay1.example.com:8080"});
    EXPECT_FALSE(shown(find("noDraviks")));

    QQuickItem* verify = find("verifyButton");
    EXPECT_EQ(textOf(verify), "Verify Device");
    click(shell->window(), verify);
    ASSERT_FALSE(receivedOf("verifyReq").isEmpty());
    // The button is looked up anew on each poll, as fresh device data may rebuild the part of the
    // screen it is in. Once accepted it is disabled, so a second press cannot repeat the request.
    ASSERT_TRUE(waitUntil([&] { return textOf(find("verifyButton")) == "Verify Request Accepted"; }));
    EXPECT_FALSE(find("verifyButton")->property("enabled").toBool());

    // Back closes the screen.
    click(shell->window(), find("backButton"));
    auto* navigator = shell->window()->findChild<QObject*>("navigator");
    EXPECT_TRUE(waitUntil([&] { return navigator->property("depth").toInt() == 1; }));
}

// The server's web service fails: the daemon answers the organisation request with an error.
// The screen shows the failure and keeps showing it while the device data keep coming.
TEST_F(DetailsScreen, InformationScreenShowsAFailedOrganisationRequest)
{
    shell->window()->resize(1280, 682);
    daemon.answer("clientStatusReq",
                  QJsonObject{{"msgType", "clientStatusResp"},
                              {"clientStatusResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                               {"clientStatusJson", R"({"clientName": "mac-042"})"}}}});
    daemon.answer("httpGetReq",
                  QJsonObject{{"msgType", "httpGetResp"},
                              {"httpGetResp",
                               QJsonObject{{"requestId", QJsonValue::Null},
                                           {"error", "HTTP 502 Bad Gateway"}}}});
    push(scene("DesktopInformationScreen {}"));
    // The search starts at the information screen, so a failure title elsewhere in the window is
    // not picked up. The item exists from the start, and only its visibility tells whether the
    // request failed.
    QQuickItem* failed = findItem(find("informationScreen"), "failedToLoadTitle");
    ASSERT_TRUE(failed);
    ASSERT_TRUE(waitUntil([&] { return shown(failed); }));
    // Two refresh ticks bring the device data; the failure stays, no spinner, no verify button.
    EXPECT_FALSE(waitUntil([&] { return !shown(failed) || shown(find("informationLoading")); }, 4500));
    EXPECT_FALSE(find("verifyButton"));
    // Centred in the body, the title bar on top.
    EXPECT_LE(find("informationTitleBar")->mapToScene(QPointF(0, 0)).y(), 16);
    // Only the horizontal centre is compared: in a window 1280 wide it has to be at 640, give or
    // take 2.
    const QPointF centre = failed->mapToScene(QPointF(failed->width() / 2, 0));
    EXPECT_NEAR(centre.x(), shell->window()->width() / 2.0, 2);
    saveShot(*shell->window(), "information_error_en");
}

// At the portal's usual window size the information follows right below the description, and
// the page scrolls far enough to show its cards whole.
TEST_F(DetailsScreen, DetailsPageFitsAFullSizeWindow)
{
    shell->window()->resize(1280, 682);
    // A description as the administrators write them: paragraphs, an empty line, a list.
    QJsonObject state = connectedState();
    // Four levels of copies this time. They are written back in reverse order: info into firefox,
    // firefox into filesets, filesets into body, body into state.
    QJsonObject body = state.value("controllerState").toObject();
    QJsonArray filesets = body.value("fileset").toArray();
    QJsonObject firefox = filesets.at(0).toObject();
    QJsonObject info = firefox.value("kioskInfo").toObject();
    info["description"] = "<p style=\"font-family: Helvetica;\">Firefox is a free and open-source web browser "
                          "developed by the Mozilla Foundation.</p><p><br /></p><ul><li>Fast</li><li>Private</li>"
                          "<li>Safe</li></ul><p>This version brings <b>better</b> tab management.</p>";
    firefox["kioskInfo"] = info;
    filesets[0] = firefox;
    body["fileset"] = filesets;
    state["controllerState"] = body;
    // Sent before the page is opened, so that the page is first laid out with the long
    // description.
    daemon.send(state);
    push(scene("DesktopFilesetDetailsScreen { revisionId: 4711 }"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("detailsTitle")); }));
    const QList<QQuickItem*> cards = itemsNamed(find("filesetInformation"), "informationItem");
    ASSERT_EQ(cards.size(), 3);
    // The cards get their height last; measured earlier, the positions below would be those of an
    // unfinished layout.
    ASSERT_TRUE(waitUntil([&] { return cards.last()->height() > 0; }));
    // No band between the description and the information.
    QQuickItem* description = find("descriptionSection");
    // Top edge of the information minus bottom edge of the description, both in scene coordinates
    // because the two items need not share a parent.
    const qreal gap = find("filesetInformation")->mapToScene(QPointF(0, 0)).y()
                      - description->mapToScene(QPointF(0, description->height())).y();
    EXPECT_LE(gap, 40);
    saveShot(*shell->window(), "details_1280x682_en");
    // Scrolled to its end, the page shows the cards whole.
    QQuickItem* page = find("filesetDetails");
    // The furthest position is content height minus visible height, for example 900 - 600 = 300.
    // When the page fits, the difference is negative and the maximum keeps it at 0.
    page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toReal() - page->height()));
    const qreal windowHeight = shell->window()->height();
    // The lower edge of each card must stay at least 16 above the bottom of the window, so no card
    // is cut off even at the end of the page.
    for (QQuickItem* card : cards)
        EXPECT_LE(card->mapToScene(QPointF(0, card->height())).y(), windowHeight - 16);
}

TEST_F(DetailsScreen, VerifyWithoutConnectionOpensTheErrorDialogAndSendsNothing)
{
    daemon.answer("clientStatusReq",
                  QJsonObject{{"msgType", "clientStatusResp"},
                              {"clientStatusResp", QJsonObject{{"requestId", QJsonValue::Null},
                                                               {"clientStatusJson", R"({"clientName": "mac-042"})"}}}});
    // An empty object is a valid answer without any details, so the screen says that there is no
    // company information instead of reporting a failure.
    daemon.answer("httpGetReq", QJsonObject{{"msgType", "httpGetResp"},
                                            {"httpGetResp", QJsonObject{{"requestId", QJsonValue::Null}, {"body", "{}"}}}});
    push(scene("DesktopInformationScreen {}"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("verifyButton")); }, 10000));
    EXPECT_TRUE(shown(find("noCompanyInformation")));
    // The daemon lost the server.
    QJsonObject offline = connectedState();
    QJsonObject body = offline.value("controllerState").toObject();
    body["connected"] = false;
    offline["controllerState"] = body;
    daemon.send(offline);
    // The click has to wait until the client knows of the lost server. Pressed earlier, it would
    // still be judged by the old state and the request would go out.
    ASSERT_TRUE(waitUntil([&] { return api->controllerState() && api->controllerState()->connected != true; }));
    click(shell->window(), find("verifyButton"));
    ASSERT_TRUE(waitUntil([&] { return popupOpen("connectionErrorModal"); }));
    // The label is unchanged and does not show an accepted request, so the user can try again
    // after closing the dialog.
    EXPECT_EQ(textOf(find("verifyButton")), "Verify Device");
}

} // namespace
