// The server link with and without an owner: what a connection asks of the port its owner
// hands it, what it does with none, and the few process-wide hooks left.
#include "QtClient/server/ServerLinkHooks.h"

#include "QtClient/inventory/InventorySources.h"
#include "QtClient/policies/PolicyManager.h"
#include "QtClient/server/ServerConnection.h"
#include "QtClient/server/ServerLinkOwner.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using HX::ServerConnection;
using HX::ServerLinkHooks;

TEST(ServerLinkHooks, InstallHandsBackThePreviousSet)
{
    ServerLinkHooks none;
    none.catalogConnection = [] { return static_cast<ServerConnection*>(nullptr); };
    const ServerLinkHooks daemon = HX::installServerLinkHooks(none);
    EXPECT_EQ(HX::serverLinkHooks().catalogConnection, none.catalogConnection);
    const ServerLinkHooks back = HX::installServerLinkHooks(daemon);
    EXPECT_EQ(back.catalogConnection, none.catalogConnection);
    EXPECT_EQ(HX::serverLinkHooks().catalogConnection, daemon.catalogConnection);
}

// A port that records what the connection asks.
class RecordingOwner : public HX::ServerLinkOwner {
public:
    PolicyManager* makePolicyManager(ServerConnection& connection) override
    {
        ++made;
        return new PolicyManager(&connection);
    }
    bool runBlockerScript(PolicyManager& policies, bool withoutCache) override
    {
        ran.push_back({&policies, withoutCache});
        return blocks;
    }
    int checkInModelNumber() const override { return 7; }
    HX::RevisionReport revisionReport(uint) const override { return {}; }
    std::optional<QByteArray> containerProperties(uint, uint) override { return std::nullopt; }
    int fetchContainer(uint, uint) override { return 13; }

    int made = 0;
    bool blocks = true;
    std::vector<std::pair<PolicyManager*, bool>> ran;
};

TEST(ServerLinkOwner, TheOwnerMakesThePolicyManagerAsTheConnectionsChildAndAnswersTheBlockerScript)
{
    RecordingOwner owner;
    auto connection = std::make_unique<ServerConnection>(nullptr, &owner);
    EXPECT_EQ(owner.made, 1);
    PolicyManager* policies = connection->policyManager();
    ASSERT_NE(policies, nullptr);
    EXPECT_EQ(policies->parent(), connection.get());
    // The start-up check reads the cached answer, a later one runs the script afresh.
    connection->initServer(false, 0, nullptr);
    EXPECT_TRUE(connection->runBlockerScriptWithoutCache());
    ASSERT_EQ(owner.ran.size(), 2u);
    EXPECT_EQ(owner.ran[0], std::make_pair(policies, false));
    EXPECT_EQ(owner.ran[1], std::make_pair(policies, true));
    owner.blocks = false;
    EXPECT_FALSE(connection->runBlockerScriptWithoutCache());
}

// The test main installs the daemon's hooks, as the daemon's start-up does.
TEST(ServerLinkOwner, TheInventoryHearsOfTheConnectionAndAnswersAllowedOnceItIsGone)
{
    RecordingOwner owner;
    HX::InventorySources* sources = HX::InventorySources::instance();
    auto connection = std::make_unique<ServerConnection>(nullptr, &owner);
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

TEST_F(WithoutRoomsAbove, ConnectionWithoutOwnerHasNoPolicyManagerIsNeverBlockedAndLeavesTheInventoryAlone)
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
