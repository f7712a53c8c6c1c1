/*
 * Pins the exact subjects, stream names, keys and ports that both ends of the bus must agree on.
 * One table runs the builder functions on ordinary and extreme input, the other compares constants
 * byte for byte with literals. The expected values are written out, not built from the constants,
 * so a changed name fails here.
 */
#include "core/messaging/MessagingNames.h"
#include "core/messaging/ValidClientHostNames.h"

#include <gtest/gtest.h>

TEST(MessagingNames, SubjectBuilders)
{
    // Both halves are 1, giving 1 * 2^32 + 1 = 4294967297. An id cut to 32 bits would print as 1.
    const ucgid_t halves = ucgid_t::from_2_uint32(1, 1);
    struct Case {
        const char* name;
        QByteArray got;
        QByteArray expected;
    };
    // The largest id has all 64 bits set; printed as a signed number it would come out as -1.
    const Case cases[] = {
        {"client subject", msg::clientSubject(halves), "client.4294967297.>"},
        {"client subject of 0", msg::clientSubject(ucgid_t(0)), "client.0.>"},
        {"largest id", msg::clientSubject(ucgid_t(~quint64(0))), "client.18446744073709551615.>"},
        {"consumer", msg::clientStreamConsumer(halves), "client_4294967297"},
        {"relay topic", msg::dravikTopic("relay1"), "dravik.relay1"},
        {"relay topic of nothing", msg::dravikTopic(""), "dravik."},
        {"certificate change", msg::dravikCertificateChangeTopic("relay1"), "dravik.relay1.certificate_change"},
        {"upgrade", msg::dravikUpgradeTopic("relay1"), "dravik.relay1.upgrade"},
        {"firmware", msg::clientTopicForFirmwareCommands("client.7", "set_firmware"), "client.7.set_firmware"},
        {"admin notifications", msg::kAdminNotificationsForUser(7), "admin_notifications.7.changed"},
        // Names go in as they are: a "%2" or a dot is no placeholder and no escape.
        {"name with markers", msg::dravikTopic("a%2.b"), "dravik.a%2.b"},
        {"unicode name", msg::dravikTopic(QStringLiteral("r\u00e9lais")), "dravik.r\xc3\xa9lais"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(MessagingNames, ConstantsHoldTheirExactBytes)
{
    struct Case {
        const QByteArray& got;
        const char* expected;
    };
    const Case cases[] = {
        {msg::kTopicServerClientRequest, "client.server.client_request"},
        {msg::kTopicHttpsFilesetMetadataRequest, "client.server.https_filesets.metadata"},
        {msg::kTopicLightCRLChanged, "light_crl_changed"},
        {msg::kUserNotificationStream, "user-notifications-stream"},
        {msg::kServerRequestReplyPublicKey, "request_reply.public_key"},
        {msg::kServerAutopkgDataKey, "autopkg_data"},
        {msg::kServerAutopkgCompressedDataKey, "autopkg_data_zstd"},
        {msg::kServerAutopkgCatalogKey, "autopkg_catalog"},
        {msg::kTopicServerUpdateModelFilesetsBuildFinished, "server.update_model_finished_filesets_build"},
        {msg::kTopicClientStateChanged, "mdm.client_locked_status_changed"},
        {msg::kTopicCompleteCRLChanged, "crl_changed"},
        {msg::kTopicDravikCSRCreated, "hxauth.dravik_csr_created"},
        {msg::kModelUpdateStream, "model-update-stream"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, QByteArray(c.expected));
        // strlen leaves out the closing null, so a constant that counted it among its bytes would
        // be one too long here.
        EXPECT_EQ(c.got.size(), qsizetype(strlen(c.expected))) << c.expected;
    }
    EXPECT_EQ(msg::kServerBucketName, "HalvexServer");
    EXPECT_EQ(msg::kNatsServerPort, 20022);
    EXPECT_EQ(msg::kNatsDravikPort, 20026);
    EXPECT_EQ(notifications::nextMessageIdKey, "next_message_id");
    // Order matters as well as content: the relay's host name has to come first of the two.
    EXPECT_EQ(msg::kValidClientHostNames().front(), msg::kDravikHostName);
    EXPECT_EQ(msg::kValidClientHostNames().size(), 2u);
}
