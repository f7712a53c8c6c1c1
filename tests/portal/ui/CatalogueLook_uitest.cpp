// The home screen's catalogue in a real window against the fake daemon, as a user meets it:
// the notice when the daemon is gone, the search field with its hint and icons and its pause
// before filtering, the type drop-down's icons, the built-in picture of an entry without an
// icon, an installed fileset with an update keeping Install across refreshes, and a fileset the
// daemon still downloads after the portal reconnected.
#include "portal/src/KioskApp.h"
#include "portal/src/api/HxcldServerApi.h"
#include "portal/src/screens/ConnectionCheck.h"
#include "portal/src/screens/home/DesktopHomeScreenState.h"
#include "portal/src/services/DesktopPlatformService.h"

#include "support/QuickItems.h"
#include "support/FakeDaemon.h"
#include "support/FakePortalServices.h"
#include "support/FakeRunner.h"
#include "support/PortalTestEnvironment.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>

namespace {

using portaltest::findItem;
using portaltest::textOf;
using portaltest::waitUntil;

bool shown(QQuickItem* item)
{
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

// The catalogue of the shared fixture with the restart request and its deadlines taken out (no
// dialog over the screens), and a third fileset that brings no icon of its own.
QJsonObject catalogueState(const std::function<void(QJsonArray&)>& edit = {})
{
    QJsonObject message =
        QJsonDocument::fromJson(portaltest::readFile(portaltest::testdata("controller_state.json"))).object();
    QJsonObject state = message.value("controllerState").toObject();
    state["shouldReboot"] = false;
    state["rebootInstallRunning"] = false;
    state["softRebootDeadline"] = "9223372036854775807";
    QJsonArray filesets = state.value("fileset").toArray();
    filesets.append(QJsonObject{{"filesetRevisionId", 4714},
                                {"status", "NOT_INSTALLED"},
                                {"installability", "Installable"},
                                {"kioskInfo", QJsonObject{{"title", "Notes"}, {"categoryId", 12},
                                                          {"description", "<p>Plain notes</p>"}}}});
    if (edit)
        edit(filesets);
    state["fileset"] = filesets;
    message["controllerState"] = state;
    return message;
}

// An edit for catalogueState: the third fileset (Notes) with these fields set.
std::function<void(QJsonArray&)> notesWith(const QJsonObject& fields)
{
    return [fields](QJsonArray& filesets) {
        QJsonObject notes = filesets.last().toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            notes[it.key()] = it.value();
        filesets[filesets.size() - 1] = notes;
    };
}

class CatalogueLook : public ::testing::Test {
protected:
    void SetUp() override
    {
        daemon = std::make_unique<portaltest::FakeDaemon>();
        ASSERT_TRUE(daemon->started()) << daemon->errorOutput().toStdString();
        runner.script(KioskChannels::kNative, "getLoggedInUserName", MethodReply::value(QStringLiteral("alice")));
        configuration = std::make_unique<portaltest::FixedConfigurationService>(daemon->port());
        api = std::make_unique<HxcldServerApi>(openUrl, platform, *configuration, location, addresses, messenger);
        WindowOptions options = getDefaultWindowOptions(QSize(1024, 600), defaultUiSettingsData());
        shell = std::make_unique<KioskApp>(*api, std::make_unique<TranslateEn>(), defaultUiSettingsData(), options);
        ASSERT_TRUE(shell->start());
        shell->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell->window(), 10000));
        // The pointer rests outside the entries: hovering redraws an entry.
        QTest::mouseMove(shell->window(), QPoint(1000, 590));
        fetches = QObject::connect(api.get(), &ServerApi::updated, [this](ServerUpdate update) {
            if (update == ServerUpdate::appList)
                ++appLists;
        });
        api->init();
        ASSERT_FALSE(daemon->waitForEvent("connected").isEmpty());
    }
    void TearDown() override
    {
        QObject::disconnect(fetches);
        shell.reset();
        api.reset();
    }

    QQuickItem* root() const { return shell->window()->contentItem(); }
    QQuickItem* find(const QString& name) const { return findItem(root(), name); }
    DesktopHomeScreenState* home() const
    {
        QObject* screen = shell->window()->findChild<QObject*>("homeScreen");
        return screen ? qobject_cast<DesktopHomeScreenState*>(screen->property("homeState").value<QObject*>()) : nullptr;
    }
    // Sends the state and returns once the home screen's fetch after it is over. Only the first
    // fetch shows the spinner: a refresh is over at the screen's first change after the update.
    void sendAndSettle(const QJsonObject& message, const QString& count)
    {
        const int before = appLists;
        bool changedAfter = false;
        struct Watch {
            QMetaObject::Connection connection;
            ~Watch() { QObject::disconnect(connection); }
        } watch;
        if (DesktopHomeScreenState* screen = home())
            watch.connection = QObject::connect(screen, &DesktopHomeScreenState::changed,
                                                [&] { changedAfter = changedAfter || appLists > before; });
        const bool refresh = bool(watch.connection);
        daemon->send(message);
        ASSERT_TRUE(waitUntil([&] { return appLists > before; }));
        ASSERT_TRUE(waitUntil([&] {
            return home() && !home()->loading() && (!refresh || changedAfter) && textOf(find("itemCount")) == count;
        })) << textOf(find("itemCount")).toStdString();
    }
    // The action area of the entry shows this label, waited for: the entries draw a new state
    // from the event loop.
    void expectActionLabel(qint64 id, const QString& label)
    {
        EXPECT_TRUE(waitUntil([&] { return actionLabel(id) == label; }))
            << "shown: " << actionLabel(id).toStdString() << ", not " << label.toStdString();
    }
    QQuickItem* entryAction(qint64 id) const { return find(QStringLiteral("action-%1").arg(id)); }
    QString actionLabel(qint64 id) const
    {
        QObject* actions = entryAction(id) ? entryAction(id)->property("actions").value<QObject*>() : nullptr;
        return actions ? actions->property("label").toString() : QStringLiteral("<no action area>");
    }
    bool actionEnabled(qint64 id) const
    {
        QObject* actions = entryAction(id) ? entryAction(id)->property("actions").value<QObject*>() : nullptr;
        return actions && actions->property("enabled").toBool();
    }
    void expectLooksLike(const QString& reference)
    {
        const auto compared = portaltest::compareWithReference(portaltest::grabWindow(*shell->window()), reference);
        EXPECT_TRUE(compared.ok) << compared.detail.toStdString();
    }

    std::unique_ptr<portaltest::FakeDaemon> daemon;
    MethodChannelMessenger messenger;
    portaltest::FakeRunner runner{messenger};
    DesktopPlatformService platform{messenger};
    portaltest::RecordingOpenUrlService openUrl;
    portaltest::ScriptedLocationService location;
    portaltest::NoAddressFinder addresses;
    std::unique_ptr<portaltest::FixedConfigurationService> configuration;
    std::unique_ptr<HxcldServerApi> api;
    std::unique_ptr<KioskApp> shell;
    int appLists = 0;
    QMetaObject::Connection fetches;
};

TEST_F(CatalogueLook, TheDaemonGoneShowsTheNoticeOverTheCatalogue)
{
    sendAndSettle(catalogueState(), "3");
    EXPECT_FALSE(shown(find("homeNoConnectionMessage")));

    // The daemon stops: the state still says it reached the server, the portal's own link is
    // down; the catalogue stays and the notice says why every action will fail.
    daemon.reset();
    ASSERT_TRUE(waitUntil([&] { return api->connectionStatus() == ConnectionStatus::notConnectedToHXCLD; }));
    ASSERT_TRUE(waitUntil([&] { return shown(find("homeNoConnectionMessage")); }));
    EXPECT_EQ(textOf(find("homeNoConnectionMessage")), ConnectionCheck::clientMessage(TranslateEn()));
    EXPECT_EQ(textOf(find("itemCount")), "3");
    expectLooksLike("home_daemon_gone_en");
}

TEST_F(CatalogueLook, SearchFieldShowsItsHintAndIconsAndFiltersOnceTypingPauses)
{
    sendAndSettle(catalogueState(), "3");
    QQuickItem* field = find("searchField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("placeholderText").toString(), "Search");
    EXPECT_TRUE(shown(find("searchIcon")));
    EXPECT_FALSE(shown(find("clearSearchIcon")));
    expectLooksLike("home_search_hint_en");

    int criterionSets = 0;
    QElapsedTimer sinceLastKey;
    qint64 pauseBeforeSet = -1;
    const int subscriber = home()->searchAndFilter().search.addSubscriber([&] {
        ++criterionSets;
        pauseBeforeSet = sinceLastKey.elapsed();
    });
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, field->mapToScene(QPointF(80, field->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    // Typed as a person types: 80 ms between keys, well inside the pause.
    for (char key : QByteArray("fire")) {
        QTest::keyClick(shell->window(), key, Qt::NoModifier, 80);
        sinceLastKey.start();
    }
    EXPECT_EQ(textOf(field), "fire");
    EXPECT_EQ(criterionSets, 0);
    ASSERT_TRUE(waitUntil([&] { return criterionSets == 1; }));
    EXPECT_GE(pauseBeforeSet, DesktopHomeScreenState::kSearchPauseMs - 10);
    EXPECT_EQ(home()->searchText(), "fire");
    EXPECT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "1"; }));
    // Once for the whole burst.
    EXPECT_FALSE(waitUntil([&] { return criterionSets > 1; }, 800));
    ASSERT_TRUE(shown(find("clearSearchIcon")));
    EXPECT_EQ(find("clearSearchIcon")->property("asset").toString(), "assets/icons/close.svg");
    expectLooksLike("home_search_typed_en");

    // The clear icon empties the field and the criterion at once.
    QQuickItem* clear = find("clearSearchIcon");
    const QPoint at = clear->mapToScene(QPointF(12, 12)).toPoint();
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, at);
    EXPECT_EQ(criterionSets, 2) << at.x() << "," << at.y() << " in a window " << shell->window()->width();
    EXPECT_EQ(home()->searchText(), "");
    EXPECT_EQ(textOf(field), "");
    EXPECT_TRUE(waitUntil([&] { return textOf(find("itemCount")) == "3"; }));
    EXPECT_FALSE(waitUntil([&] { return criterionSets > 2; }, 800));
    home()->searchAndFilter().search.removeSubscriber(subscriber);
}

TEST_F(CatalogueLook, TypeDropDownEntriesCarryTheirIcons)
{
    sendAndSettle(catalogueState(), "3");
    QQuickItem* type = find("typeFilter");
    ASSERT_TRUE(type);
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, type->mapToScene(QPointF(80, type->height() / 2)).toPoint());
    // The popup lies in the window's overlay, beside the content.
    QQuickItem* overlay = root();
    QList<QQuickItem*> entries;
    ASSERT_TRUE(waitUntil([&] {
        entries.clear();
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == "filterEntry")
                entries << item;
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(overlay);
        return entries.size() == 2 && shown(entries.last());
    }));
    // Firefox, Notes and Pages are all applications.
    const QStringList labels{"All Types", "Apps"};
    const QStringList icons{"assets/icons/list--boxes.svg", "assets/icons/application.svg"};
    QStringList seenLabels, seenIcons;
    for (QQuickItem* entry : entries) {
        seenLabels << textOf(findItem(entry, "filterEntryLabel"));
        QQuickItem* icon = findItem(entry, "filterEntryIcon");
        EXPECT_TRUE(shown(icon));
        seenIcons << (icon ? icon->property("asset").toString() : QString());
    }
    EXPECT_EQ(seenLabels, labels);
    EXPECT_EQ(seenIcons, icons);
    expectLooksLike("home_type_filter_open_en");
}

TEST_F(CatalogueLook, AnEntryWithoutAnIconShowsTheGenericPicture)
{
    sendAndSettle(catalogueState(), "3");
    QQuickItem* notes = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        notes = entryAction(4714) ? entryAction(4714)->parentItem() : nullptr;
        return notes != nullptr;
    }));
    QQuickItem* picture = findItem(notes, "customNetworkImage");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->property("kind").toString(), "generic");
    QQuickItem* drawn = findItem(picture, "imageShown");
    // Ready, and so in the resources.
    ASSERT_TRUE(waitUntil([&] { return drawn->property("status").toInt() == 1; }));
    EXPECT_EQ(drawn->property("source").toUrl().toString(), "assets/images/kiosk_generic.png");
    EXPECT_GT(drawn->property("sourceSize").toSize().width(), 0);
    expectLooksLike("home_catalogue_en");
}

TEST_F(CatalogueLook, AnInstalledFilesetWithAnUpdateOffersInstallThroughRefreshes)
{
    // Firefox is installed and has an update.
    sendAndSettle(catalogueState(), "3");
    EXPECT_EQ(actionLabel(4711), "Install");
    QObject* area = entryAction(4711)->property("actions").value<QObject*>();
    for (int refresh = 1; refresh <= 2; ++refresh) {
        sendAndSettle(catalogueState(), "3");
        EXPECT_EQ(actionLabel(4711), "Install") << "refresh " << refresh;
        EXPECT_EQ(entryAction(4711)->property("actions").value<QObject*>(), area) << "refresh " << refresh;
    }
    // No Reinstall for it: a plain Install button; Pages, with its store entry, has the split
    // button; both carry the download icon.
    EXPECT_FALSE(shown(findItem(entryAction(4711), "filesetActionSplit")));
    EXPECT_TRUE(shown(findItem(entryAction(4712), "filesetActionSplit")));
    for (qint64 id : {4711, 4712}) {
        QQuickItem* icon = findItem(entryAction(id), id == 4711 ? "filesetActionIcon" : "splitButtonIcon");
        ASSERT_TRUE(icon) << id;
        EXPECT_TRUE(shown(icon)) << id;
        EXPECT_EQ(icon->property("asset").toString(), "assets/icons/download.svg") << id;
    }
    // The pointer over the entry and away again changes nothing.
    QQuickItem* entry = entryAction(4711)->parentItem();
    QTest::mouseMove(shell->window(), entry->mapToScene(QPointF(20, 20)).toPoint());
    QTest::mouseMove(shell->window(), QPoint(1000, 590));
    EXPECT_EQ(actionLabel(4711), "Install");
    expectLooksLike("home_update_install_en");
}

TEST_F(CatalogueLook, AFilesetStillDownloadingAfterAReconnectStaysInProgress)
{
    const auto downloading = notesWith({{"status", "DOWNLOADING"}});
    sendAndSettle(catalogueState(downloading), "3");
    EXPECT_TRUE(waitUntil([&] { return actionLabel(4714) == "Requested"; })) << actionLabel(4714).toStdString();
    EXPECT_FALSE(actionEnabled(4714));

    // The daemon restarts while it downloads: the portal loses its link, takes the operation
    // back, connects again and hears that the download goes on.
    // The state after the reconnect is told apart by its device id.
    QJsonObject again = catalogueState(downloading);
    QJsonObject body = again.value("controllerState").toObject();
    body["deviceId"] = "dev-after-reconnect";
    again["controllerState"] = body;
    daemon->greet(again);
    daemon->drop();
    ASSERT_FALSE(daemon->waitForEvent("connected").isEmpty());
    ASSERT_TRUE(waitUntil([&] {
        const auto& state = api->controllerState();
        return state && state->deviceId == QStringLiteral("dev-after-reconnect")
               && api->connectionStatus() == ConnectionStatus::connected;
    }));
    ASSERT_TRUE(waitUntil([&] { return home() && !home()->loading(); }));
    EXPECT_EQ(api->installationStatus(4714)->status, FilesetStatus::pendingInstallation);
    // The home screen draws its entries again once the new state's catalogue is in.
    EXPECT_TRUE(waitUntil([&] { return actionLabel(4714) == "Requested"; })) << actionLabel(4714).toStdString();
    EXPECT_FALSE(actionEnabled(4714));
    expectLooksLike("home_downloading_after_reconnect_en");

    // Done: installed.
    sendAndSettle(catalogueState(notesWith({{"status", "INSTALLED"}, {"uninstallability", "Uninstallable"}})), "3");
    expectActionLabel(4714, "Uninstall");
}

// The daemon sends how much of a fileset's download is done with each state of the download:
// the button tells it instead of "Requested" for the whole download, in the size of its other
// labels, fills as it grows, and settles as before.
TEST_F(CatalogueLook, ADownloadShowsTheProgressTheDaemonSends)
{
    auto downloading = [](double progress) { return notesWith({{"status", "DOWNLOADING"}, {"progress", progress}}); };
    // Progress 0 is what every state without a download carries.
    sendAndSettle(catalogueState(downloading(0)), "3");
    EXPECT_EQ(actionLabel(4714), "Requested");
    QQuickItem* area = entryAction(4714);
    ASSERT_TRUE(area);
    QQuickItem* text = findItem(area, "filesetActionLabel");
    QQuickItem* fill = findItem(area, "filesetActionProgress");
    ASSERT_TRUE(text && fill);
    EXPECT_FALSE(shown(fill));
    for (const auto& [fraction, label] : {std::pair{0.42, "42%"}, std::pair{0.999, "99%"}}) {
        daemon->send(catalogueState(downloading(fraction)));
        EXPECT_TRUE(waitUntil([&, label = label] { return actionLabel(4714) == QLatin1String(label); }))
            << label << ", shown: " << actionLabel(4714).toStdString();
        EXPECT_FALSE(actionEnabled(4714));
        EXPECT_TRUE(waitUntil([&] { return shown(fill); }));
        EXPECT_NEAR(fill->width(), (fill->parentItem()->width() - 2) * fraction, 1.0);
        // Drawn at the size it is set in, not shrunk to fit.
        EXPECT_TRUE(waitUntil([&, label = label] { return textOf(text) == QLatin1String(label); }));
        EXPECT_EQ(text->property("fontInfo").toMap().value("pixelSize").toInt(), 14) << label;
    }
    // Activating, then installed: no stale percentage.
    daemon->send(catalogueState(notesWith({{"status", "INSTALLING"}})));
    EXPECT_TRUE(waitUntil([&] { return actionLabel(4714) == "Requested"; })) << actionLabel(4714).toStdString();
    EXPECT_FALSE(shown(fill));
    sendAndSettle(catalogueState(notesWith({{"status", "INSTALLED"}, {"uninstallability", "Uninstallable"}})), "3");
    expectActionLabel(4714, "Uninstall");
}

// The daemon stops and starts again: a failure strip told over the old connection goes with it,
// and the action buttons are off while nothing can reach the daemon and on again once it can.
TEST_F(CatalogueLook, AFailureStripGoesWithItsConnectionAndActionsWaitForTheDaemon)
{
    // A quick retry after the failed connects while the daemon is stopped.
    struct QuickRetry {
        QuickRetry() { HxcldServerApi::timing().retryDelayMs = 200; }
        ~QuickRetry() { HxcldServerApi::timing() = HxcldServerApi::Timing{}; }
    } quickRetry;
    sendAndSettle(catalogueState(), "3");
    EXPECT_TRUE(actionEnabled(4714));
    const QString failure = "Installation of Notes failed. Please try again later or contact your Administrator";
    QMetaObject::invokeMethod(shell->window(), "showSnackBar", Q_ARG(QVariant, failure), Q_ARG(QVariant, "error"));
    ASSERT_TRUE(waitUntil([&] { return shown(find("snackBarText")) && textOf(find("snackBarText")) == failure; }));

    daemon->stop();
    ASSERT_TRUE(waitUntil([&] { return !api->socketConnected(); }));
    EXPECT_TRUE(waitUntil([&] { return !shown(find("snackBarText")); }));
    EXPECT_FALSE(actionEnabled(4714));
    // The menu's entries wait too.
    QQuickItem* menu = findItem(entryAction(4711), "splitButtonMenu");
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isEnabled());

    daemon->start();
    ASSERT_FALSE(daemon->waitForEvent("connected").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return api->connectionStatus() == ConnectionStatus::connected; }));
    EXPECT_TRUE(waitUntil([&] { return actionEnabled(4714); }));
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_FALSE(shown(find("snackBarText")));
}

} // namespace
