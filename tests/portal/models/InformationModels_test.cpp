// The information models read from the daemon's answers (fixture JSON as the web service
// returns it, carried as the answer's body text).
#include "portal/src/models/DesktopInformationModel.h"
#include "portal/src/services/IpAddressFinderMac.h"
#include "portal/src/models/InformationScreenModel.h"
#include "portal/src/models/OrganizationInformationModel.h"
#include "portal/src/models/VppInvitesModel.h"

#include "portal/src/api/desktop/HttpGetResponse.h"
#include "portal/src/api/desktop/JsonFields.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The fixture as it reaches a screen: the body text of an httpGetResp, parsed by the message type.
QVariantMap answer(const QString& fixture)
{
    const QJsonObject json{{"requestId", 1}, {"body", QString::fromUtf8(portaltest::readFile(portaltest::testdata(fixture)))}};
    return HttpGetResponse::fromJson(json).body;
}

QVariantMap parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object().toVariantMap();
}

TEST(InformationModels, OrganisationData)
{
    const InformationScreenModel model = InformationScreenModel::fromJson(answer("general_information.json"));
    EXPECT_EQ(model.organizationName, "Example Corp");
    EXPECT_EQ(model.organizationShortName, "EXC");
    EXPECT_EQ(model.organizationAddress, "1 Main Street\nSpringfield");
    EXPECT_EQ(model.organizationPhone, "");
    EXPECT_EQ(model.mdmServerHost, "mdm.example.invalid");
    ASSERT_TRUE(model.lastVerified);
    EXPECT_EQ(model.lastVerified->toSecsSinceEpoch(), 1714979289);
    EXPECT_EQ(model.lastVerified->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(model.isEmpty());
    EXPECT_EQ(model, InformationScreenModel::fromJson(answer("general_information.json")));
}

TEST(InformationModels, EmptyOrganisationAnswer)
{
    const InformationScreenModel model = InformationScreenModel::fromJson(QVariantMap());
    EXPECT_TRUE(model.isEmpty());
    // Hidden fields still count.
    EXPECT_FALSE(InformationScreenModel::fromJson(parse(R"({"mdm_server_host":"m"})")).isEmpty());
    EXPECT_FALSE(InformationScreenModel::fromJson(parse(R"({"last_verified":"2024-01-01T00:00:00Z"})")).isEmpty());
    EXPECT_TRUE(InformationScreenModel::fromJson(parse(R"({"organization_name":"   ","last_verified":null})")).isEmpty());
    EXPECT_THROW(InformationScreenModel::fromJson(parse(R"({"last_verified":"yesterday"})")), MessageFormatError);
    EXPECT_THROW(InformationScreenModel::fromJson(parse(R"({"organization_name":5})")), MessageFormatError);
}

TEST(InformationModels, LostModeTextsAreTrimmed)
{
    const OrganizationInformationModel model = OrganizationInformationModel::fromJson(answer("organization_information.json"));
    EXPECT_EQ(model.lostModeMessage, "This Mac is locked by Example Corp.");
    EXPECT_EQ(model.lostModeFootnote, "Call us");
    EXPECT_EQ(model.phone, "+1 555 0100");
    EXPECT_EQ(OrganizationInformationModel::fromJson(QVariantMap()), (OrganizationInformationModel{}));
}

TEST(InformationModels, InvitationsSortedByStatus)
{
    const VppInvitesModel model = VppInvitesModel::fromJson(answer("users_to_invite.json"));
    EXPECT_EQ(model.welcomeName, "Anna");
    ASSERT_EQ(model.activeInvitations.size(), 1);
    EXPECT_EQ(model.activeInvitations[0], (VppOrganization{"Org Registered", "https://vpp.example.invalid/i/1"}));
    ASSERT_EQ(model.retiredOrganizations.size(), 1);
    EXPECT_EQ(model.retiredOrganizations[0], (VppOrganization{"Org Retired", ""}));
    EXPECT_FALSE(model == emptyVppInvites());
    EXPECT_TRUE(emptyVppInvites().activeInvitations.isEmpty());
    EXPECT_EQ(emptyVppInvites().welcomeName, "");
}

TEST(InformationModels, InvitationsAnswerItCannotRead)
{
    for (const char* json : {R"({"users":[]})", R"({"welcome_name":3,"users":[]})", R"({"welcome_name":"a","users":{}})",
                             R"({"welcome_name":"a","users":[{"status":"Retired"}]})", R"({"welcome_name":"a","users":[7]})"})
        EXPECT_THROW(VppInvitesModel::fromJson(parse(json)), MessageFormatError) << json;
}

TEST(InformationModels, DesktopInformationFromConfigurationStatusAndAddresses)
{
    HxcldAppConfiguration configuration;
    configuration.server = "hx.example.invalid";
    configuration.primaryPort = 20015;
    configuration.tickleInterval = 60;
    configuration.fileCheckInterval = 3600;
    configuration.draviks[1] = DravikConfig{"r2.example.invalid", 20030};
    configuration.draviks[3] = DravikConfig{"r4.example.invalid", 0};
    const QList<IpAddress> ips{{"192.0.2.5", "Ethernet"}, {"2001:db8::5", "Ethernet"}, {"198.51.100.7", ""}};
    const QVariantMap status = answer("client_status.json");

    const DesktopInformationModel model = DesktopInformationModel::fromSources(configuration, status, ips);
    EXPECT_EQ(model.relays, (QStringList{"r2.example.invalid:20030", "r4.example.invalid:0"}));
    EXPECT_EQ(model.serverAddress, "hx.example.invalid:20015");
    EXPECT_EQ(model.clientName, "mac-17");
    EXPECT_EQ(model.currentStatus, "Idle");
    EXPECT_TRUE(model.connectedToServer);
    EXPECT_TRUE(model.updatesFound);
    ASSERT_TRUE(model.lastSuccessfulConnection);
    EXPECT_EQ(model.lastSuccessfulConnection->toSecsSinceEpoch(), 1700000000);
    EXPECT_EQ(model.ipAddresses, ips);
    EXPECT_EQ(model.clientVersion, "17.1.2 (Rev. abc123)");
    EXPECT_EQ(model.platform, "macOS 14.4");
    EXPECT_EQ(model.modelNumber, 812);
    EXPECT_FALSE(model.archived);
    EXPECT_EQ(model.heartbeatInterval, 60);
    EXPECT_EQ(model.fileCheckInterval, 3600);

    QVariantMap changed = status;
    changed.insert("lastSuccessfulConnection", 0);
    changed.insert("revision", QVariant());
    const DesktopInformationModel other = DesktopInformationModel::fromSources(configuration, changed, ips);
    EXPECT_FALSE(other.lastSuccessfulConnection);
    EXPECT_EQ(other.clientVersion, "17.1.2");
    EXPECT_FALSE(other == model);
}

TEST(InformationModels, VersionText)
{
    EXPECT_EQ(DesktopInformationModel::versionText((17 << 24) | (1 << 16) | (2 << 8), QString("")), "17.1.2 (Rev. )");
    EXPECT_EQ(DesktopInformationModel::versionText((255 << 24) | (0 << 16) | (9 << 8) | 77, std::nullopt), "255.0.9");
}

TEST(IpAddress, EqualityAndHash)
{
    const IpAddress a{"192.0.2.1", "Wi-Fi"};
    EXPECT_EQ(a, (IpAddress{"192.0.2.1", "Wi-Fi"}));
    EXPECT_FALSE(a == (IpAddress{"192.0.2.1", "Ethernet"}));
    EXPECT_EQ(qHash(a), qHash(QString("192.0.2.1")) ^ qHash(QString("Wi-Fi")));
}

TEST(IpAddressFinder, LoopbackLeftOutAndNamesFromTheQuery)
{
    QStringList asked;
    IpAddressFinderMac finder([&](const QString& name) -> std::optional<QString> {
        asked.append(name);
        return name == "lo" ? std::optional<QString>("Loopback") : std::nullopt;
    });
    const QList<IpAddress> ips = finder.findMyIps();
    for (const IpAddress& ip : ips) {
        EXPECT_FALSE(ip.address.startsWith("127.")) << ip.address.toStdString();
        EXPECT_NE(ip.address, "::1");
        EXPECT_FALSE(ip.address.startsWith("fe80")) << ip.address.toStdString();
        EXPECT_EQ(ip.interface, "");   // the query knows only "lo", which carries no kept address
    }
    EXPECT_FALSE(asked.contains("lo"));
}

} // namespace
