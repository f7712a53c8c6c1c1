#include "admin/EmailNotificationPreferences.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {
QVariantMap json(const char* text)
{
    return QJsonDocument::fromJson(text).object().toVariantMap();
}
} // namespace

TEST(EmailNotificationPreferences, SmtpMapGetsDefaultsAndSendsAllSixKeys)
{
    const auto preferences = EmailNotificationPreferences::fromVariant(
        json(R"({"provider": "smtp", "host": "mail.example", "username": "u", "password": ""})"));
    EXPECT_EQ(preferences.provider, EmailNotificationPreferences::Smtp);
    EXPECT_EQ(preferences.getPort(), 25);
    const QVariantMap sent = preferences.toVariant();
    EXPECT_EQ(sent.value("provider").toString(), "smtp");
    EXPECT_EQ(sent.value("port").toInt(), 25);
    EXPECT_FALSE(sent.value("tls").toBool());
    ASSERT_TRUE(sent.contains("password"));
    EXPECT_TRUE(sent.value("password").isNull());
    EXPECT_EQ(sent.size(), 7);
    EXPECT_TRUE(preferences.isValid());
}

TEST(EmailNotificationPreferences, ProviderNamesAreCaseSensitive)
{
    const auto preferences = EmailNotificationPreferences::fromVariant(json(R"({"provider": "SMTP", "host": "h"})"));
    EXPECT_EQ(preferences.provider, EmailNotificationPreferences::Unset);
    EXPECT_TRUE(preferences.toVariant().isEmpty());
    EXPECT_FALSE(preferences.isValid());
    EXPECT_TRUE(preferences.providerString().isNull());
}

TEST(EmailNotificationPreferences, OAuthProvidersSendNestedMapWithoutHasToken)
{
    auto google = EmailNotificationPreferences::fromVariant(
        json(R"({"provider": "google", "google": {"client_id": "cid", "client_secret": "", "has_token": true}})"));
    EXPECT_TRUE(google.oauthHasToken);
    EXPECT_TRUE(google.isValid());
    const QVariantMap sent = google.toVariant();
    EXPECT_EQ(sent.keys(), (QStringList{"google", "provider"}));
    const QVariantMap nested = sent.value("google").toMap();
    EXPECT_EQ(nested.keys(), (QStringList{"client_id", "client_secret"}));
    EXPECT_TRUE(nested.value("client_secret").isNull());

    const auto m365 = EmailNotificationPreferences::fromVariant(
        json(R"({"provider": "m365", "m365": {"client_id": "c", "client_secret": "s", "tenant_id": "t"}})"));
    EXPECT_EQ(m365.toVariant().value("m365").toMap().value("tenant_id").toString(), "t");
    EXPECT_TRUE(m365.HasAnyContent());
}

// Read from the server: an OAuth record has content through its own values, though only the
// SMTP values live in the entry map.
TEST(EmailNotificationPreferences, ContentIsAnsweredFromTheRecordsOwnKind)
{
    const struct {
        const char* name;
        const char* server;
        bool content;
    } rows[] = {
        {"google with a client id", R"({"provider": "google", "google": {"client_id": "cid"}})", true},
        {"google with a secret only", R"({"provider": "google", "google": {"client_secret": "s"}})", true},
        {"google with neither", R"({"provider": "google", "google": {"has_token": true}})", false},
        {"google without its map", R"({"provider": "google", "host": "mail.example"})", false},
        {"m365 with a client id", R"({"provider": "m365", "m365": {"client_id": "c", "tenant_id": "t"}})", true},
        {"m365 with a tenant only", R"({"provider": "m365", "m365": {"tenant_id": "t"}})", false},
        {"smtp with a sender only", R"({"provider": "smtp", "from": "it@example.org"})", true},
        {"smtp with a port only", R"({"provider": "smtp", "port": 587, "tls": true})", false},
        {"unknown provider", R"({"provider": "SMTP", "host": "mail.example"})", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EmailNotificationPreferences::fromVariant(json(row.server)).HasAnyContent(), row.content)
            << row.name;
}

TEST(EmailNotificationPreferences, ContentAndValidity)
{
    EmailNotificationPreferences smtp;
    smtp.provider = EmailNotificationPreferences::Smtp;
    EXPECT_FALSE(smtp.HasAnyContent());
    smtp.setSentFrom("noreply@example.org");
    EXPECT_TRUE(smtp.HasAnyContent());
    smtp.setUserName("user");
    EXPECT_FALSE(smtp.isValid());
    smtp.setUserPassword("");
    EXPECT_TRUE(smtp.getUserPassword().isEmpty());
}
