// The server link with and without the rooms above it: what the daemon's wiring gives a
// connection, and what a connection does when nothing is installed.
#include "QtClient/server/ServerLinkHooks.h"

#include "QtClient/inventory/InventorySources.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/server/ServerConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using HX::ServerConnection;
using HX::ServerLinkHooks;

TEST(ServerLinkHooks, InstallHandsBackThePreviousSet)
{
    ServerLinkHooks seven;
    seven.modelNumber = [] { return 7; };
    const ServerLinkHooks daemon = HX::installServerLinkHooks(seven);
    EXPECT_EQ(HX::serverLinkHooks().modelNumber(), 7);
    const ServerLinkHooks back = HX::installServerLinkHooks(daemon);
    EXPECT_EQ(back.modelNumber, seven.modelNumber);
    EXPECT_EQ(HX::serverLinkHooks().modelNumber, daemon.modelNumber);
}

// The test main installs the daemon's wiring, as the daemon's start-up does.
TEST(ServerLinkHooks, DaemonWiringGivesTheConnectionItsPolicyManagerAndTheInventoryItsAnswers)
{
    HX::InventorySources* sources = HX::InventorySources::instance();
    auto connection = std::make_unique<ServerConnection>(nullptr);
    PolicyManager* policies = connection->policyManager();
    ASSERT_NE(policies, nullptr);
    EXPECT_EQ(policies->parent(), connection.get());
    // Not allowed until a logon says so; a connection gone answers "allowed".
    EXPECT_FALSE(sources->lastAllowed());
    connection.reset();
    EXPECT_TRUE(sources->lastAllowed());
}

class WithoutRoomsAbove : public ::testing::Test {
protected:
    void SetUp() override { saved = HX::installServerLinkHooks(ServerLinkHooks()); }
    void TearDown() override { HX::installServerLinkHooks(saved); }
    ServerLinkHooks saved;
};

TEST_F(WithoutRoomsAbove, ConnectionHasNoPolicyManagerIsNeverBlockedAndLeavesTheInventoryAlone)
{
    HX::InventorySources* sources = HX::InventorySources::instance();
    const auto before = sources->lastAllowed;
    sources->lastAllowed = [] { return false; };
    {
        ServerConnection connection(nullptr);
        EXPECT_EQ(connection.policyManager(), nullptr);
        connection.initServer(false, 0, nullptr);
        EXPECT_FALSE(connection.runBlockerScriptWithoutCache());
    }
    EXPECT_FALSE(sources->lastAllowed());
    sources->lastAllowed = before;
}

} // namespace
