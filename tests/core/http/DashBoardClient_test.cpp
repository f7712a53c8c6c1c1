// Where the dashboard and imaging-appliance clients point before any configuration.

#include "core/http/DashBoardClient.h"
#include "core/http/ImagingRestClient.h"

#include <gtest/gtest.h>

// A newly built client already has its local address and prefix, and the relative path is appended
// to them. It counts as offline until something has been reached.
TEST(DashBoardClient, LocalDashboardBelowItsPrefix)
{
    DashBoardClient client;
    EXPECT_EQ(client.getFullUrl(QStringLiteral("annotations/")),
              QStringLiteral("https://127.0.0.1:20445/dashboard/annotations/"));
    EXPECT_EQ(client.verification(), PeerVerificationAuto);
    EXPECT_FALSE(client.isOnline());
}

// Before configuration an empty host and port 0 stand for "no appliance", while the path prefix
// and strict verification are already in place.
TEST(ImagingRestClient, UnconfiguredApplianceHasNoHostAndChecksStrictly)
{
    ImagingRestClient client(QStringLiteral("k"));
    EXPECT_TRUE(client.host().isEmpty());
    EXPECT_EQ(client.port(), 0);
    EXPECT_EQ(client.pathPrefix(), QStringLiteral("imaging/"));
    EXPECT_EQ(client.verification(), PeerVerificationVerify);
    EXPECT_EQ(client.applianceKey(), QStringLiteral("k"));
}
