// What start-up wires around the screens: the rule that lets application usage be collected,
// and the exit hold that lets the usage service stop before the portal quits.
#include "portal/src/AppExitListener.h"
#include "portal/src/PortalMain.h"

#include "support/FakeServerApi.h"
#include "support/PortalTestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace {

using portaltest::waitUntil;

TEST(StartUp, UserDataCollectionNeedsAStateThatDoesNotForbidIt)
{
    const struct {
        const char* name;
        bool hasState;
        std::optional<bool> flag;
        bool allowed;
    } rows[] = {
        {"no state yet", false, std::nullopt, false},
        {"flag absent", true, std::nullopt, true},
        {"allowed", true, true, true},
        {"forbidden", true, false, false},
    };
    for (const auto& row : rows) {
        portaltest::FakeServerApi api;
        api.state.reset();
        if (row.hasState) {
            api.state = ControllerState{};
            api.state->allowUserDataCollection = row.flag;
        }
        EXPECT_EQ(PortalMain::allowUserDataCollection(api), row.allowed) << row.name;
    }
}

// Sends the quit event the operating system's request becomes; true when it was let through.
// A stand-in object takes the application's place, so the test process goes on.
bool askToQuit(QObject& application)
{
    QEvent quit(QEvent::Quit);
    quit.accept();
    QCoreApplication::sendEvent(&application, &quit);
    return quit.isAccepted();
}

TEST(AppExitListener, HoldsTheQuitUntilTheExitWorkIsDone)
{
    int requests = 0;
    int quits = 0;
    std::function<void()> finish;
    QObject application;
    AppExitListener listener([&](std::function<void()> allowExit) { ++requests, finish = std::move(allowExit); }, 60000,
                             [&] { ++quits; }, &application);
    EXPECT_FALSE(askToQuit(application));
    EXPECT_FALSE(askToQuit(application));   // asked again while stopping: one stop only
    EXPECT_EQ(requests, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 0);

    finish();
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    // The quit asked for again now goes through.
    EXPECT_TRUE(askToQuit(application));
    EXPECT_EQ(requests, 1);
}

TEST(AppExitListener, AStopThatNeverEndsDoesNotKeepThePortalAlive)
{
    int quits = 0;
    std::function<void()> never;
    QObject application;
    AppExitListener listener([&](std::function<void()> allowExit) { never = std::move(allowExit); }, 50,
                             [&] { ++quits; }, &application);
    EXPECT_FALSE(askToQuit(application));
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    // A late answer asks for no second quit.
    never();
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
}

TEST(AppExitListener, OtherEventsAndAGoneListenerPassUntouched)
{
    int requests = 0;
    QObject application;
    {
        AppExitListener listener([&](std::function<void()>) { ++requests; }, 60000, [] {}, &application);
        QEvent other(QEvent::User);
        QCoreApplication::sendEvent(&application, &other);
        EXPECT_EQ(requests, 0);
    }
    EXPECT_TRUE(askToQuit(application));
    EXPECT_EQ(requests, 0);
}

} // namespace
