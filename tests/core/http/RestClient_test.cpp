/*
 * Checks what the REST clients work out without any server: full URLs, request headers and TLS
 * settings, the signals sent when the configuration changes, and the removal of NUL characters
 * from data. Requests are built and inspected but not sent. The signal tests attach their spies
 * before the change under test, since a spy records only what is emitted after it is created.
 * Later steps in a test build on the state left by earlier ones, so their order matters.
 */
#include "core/http/DjangoRestClient.h"
#include "core/http/RestClient.h"

#include <QSignalSpy>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace {

TEST(RestClient, UrlsFromHostPortPrefixAndPath)
{
    RestClient client("127.0.0.1", 20445, "inv/api/v1", PeerVerificationAuto);
    // Slashes are supplied where the parts lack them: "inv/api/v1" and "client/7" are joined with
    // one slash. The prefix "api/" below already ends in one and does not get a second, and an
    // empty prefix leaves just the slash after the port.
    EXPECT_EQ(client.getFullUrl("client/7"), "https://127.0.0.1:20445/inv/api/v1/client/7");
    client.setPathPrefix("api/");
    EXPECT_EQ(client.getFullUrl("x"), "https://127.0.0.1:20445/api/x");
    client.setPathPrefix("");
    EXPECT_EQ(client.getFullUrl("x"), "https://127.0.0.1:20445/x");
}

TEST(RestClient, RequestHeadersFollowSecretAdministratorAndContentType)
{
    RestClient client("h", 1, "", PeerVerificationAuto);
    QNetworkRequest plain = client.request("p");
    // With no shared secret set the header is absent altogether, not present with an empty value.
    EXPECT_FALSE(plain.hasRawHeader("Authorization"));
    EXPECT_EQ(plain.rawHeader("accept-language"), "en,*");
    EXPECT_FALSE(plain.hasRawHeader("Content-Type"));
    EXPECT_EQ(plain.sslConfiguration().protocol(), QSsl::TlsV1_2OrLater);
    EXPECT_EQ(plain.sslConfiguration().peerVerifyMode(), QSslSocket::AutoVerifyPeer);
    EXPECT_TRUE(plain.sslConfiguration().localCertificate().isNull());

    client.setSharedSecret("s3cret");
    // An administrator with an empty id counts as none, so the name is left out as well.
    const QNetworkRequest secret = client.request("p", "application/json", CertAndPKey(), AdminInfo{"", "name only"});
    // The header value is the bare base64 of the secret, with no scheme word in front of it.
    EXPECT_EQ(secret.rawHeader("Authorization"), QByteArray("s3cret").toBase64());
    EXPECT_EQ(secret.header(QNetworkRequest::ContentTypeHeader).toByteArray(), "application/json");
    EXPECT_FALSE(secret.hasRawHeader("HXAdminName"));

    const QNetworkRequest admin = client.request("p", {}, CertAndPKey(), AdminInfo{"42", "Ann"});
    EXPECT_EQ(admin.rawHeader("HXAdminId"), "42");
    EXPECT_EQ(admin.rawHeader("HXAdminName"), "Ann");

    EXPECT_EQ(RestClient("h", 1, "", PeerVerificationVerify).request("p").sslConfiguration().peerVerifyMode(),
              QSslSocket::VerifyPeer);
    EXPECT_EQ(RestClient("h", 1, "", PeerVerificationQuery).request("p").sslConfiguration().peerVerifyMode(),
              QSslSocket::QueryPeer);
}

TEST(RestClient, HostChangesMoveCookiesOnlyFromANonEmptyHost)
{
    // The host starts empty, so setting "a" has no old host to move cookies from. Changing "a" to
    // "b" gives the one signal, and setting "b" again changes nothing.
    RestClient client("", 1, "", PeerVerificationAuto);
    QSignalSpy spy(NetworkManager::instance(), &NetworkManager::signalUpdateCookies);
    client.setHost("a");
    client.setHost("b");
    client.setHost("b");
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toString(), "a");
    EXPECT_EQ(spy[0][1].toString(), "b");
}

TEST(DjangoRestClient, ConfigureAnnouncesOnlyChanges)
{
    DjangoRestClient client("localhost", 20445, "", PeerVerificationAuto);
    QSignalSpy configured(&client, &DjangoRestClient::configurationChanged);
    QSignalSpy status(&client, &DjangoRestClient::statusChanged);
    QSignalSpy stop(&client, &DjangoRestClient::stopTimerLater);
    // These are the values the client already has: no change is announced, yet stopTimerLater is
    // still emitted.
    client.configure("localhost", 20445, "", false);
    EXPECT_EQ(configured.size(), 0);
    EXPECT_EQ(status.size(), 0);
    EXPECT_EQ(stop.size(), 1);
    // Only the secret differs here, and that is enough for one configurationChanged and one
    // statusChanged carrying false.
    client.configure("localhost", 20445, "new", false);
    EXPECT_EQ(configured.size(), 1);
    ASSERT_EQ(status.size(), 1);
    EXPECT_FALSE(status[0][0].toBool());
    // Setting the secret directly announces the configuration but not the status, and repeating
    // the same secret announces nothing.
    client.setSharedSecret("other");
    EXPECT_EQ(configured.size(), 2);
    EXPECT_EQ(status.size(), 1);
    client.setSharedSecret("other");
    EXPECT_EQ(configured.size(), 2);

    // Default preferences leave localhost and 20445 in place but clear the secret "other".
    client.configure(gpb_server::Preferences(), false);
    EXPECT_EQ(client.host(), "localhost");
    EXPECT_EQ(client.port(), 20445);
    EXPECT_TRUE(client.sharedSecret().isEmpty());
}

TEST(DjangoRestClient, WithoutNulCharacters)
{
    const QString withNul = QString("a") + QChar(u'\0') + "b";
    // Removing a NUL alters the map's content, so its unique_hash is dropped with it. The clean
    // map below comes back whole, hash included.
    const QVariantMap dirty{{"name", withNul}, {"unique_hash", "h"}};
    const QVariantMap cleaned = DjangoRestClient::withoutNulCharacters(dirty).toMap();
    EXPECT_EQ(cleaned.value("name").toString(), "ab");
    EXPECT_FALSE(cleaned.contains("unique_hash"));

    const QVariantMap clean{{"name", "ab"}, {"unique_hash", "h"}};
    EXPECT_EQ(DjangoRestClient::withoutNulCharacters(clean).toMap(), clean);

    // Stripped of its NUL the second key also becomes "id". The entry whose key was clean from the
    // start wins, so the value stays 1 and not 2.
    const QVariantMap keys{{"id", 1}, {QString("i") + QChar(u'\0') + "d", 2}};
    EXPECT_EQ(DjangoRestClient::withoutNulCharacters(keys).toMap(), (QVariantMap{{"id", 1}}));

    // A hash is dropped only from the map that directly holds the altered string: the inner map
    // loses its own, while the outer one keeps "o" although a value nested in it changed.
    const QVariantMap nested{{"inner", QVariantMap{{"v", withNul}, {"unique_hash", "i"}}}, {"unique_hash", "o"}};
    const QVariantMap out = DjangoRestClient::withoutNulCharacters(nested).toMap();
    EXPECT_TRUE(out.contains("unique_hash"));
    EXPECT_FALSE(out.value("inner").toMap().contains("unique_hash"));
}

} // namespace
