// Configuration-profile documents made by python's plistlib (XML and binary), signed with
// openssl cms where it matters: the loaders, the top-level getters and the payload tests.
#include "core/services/MobileProfile.h"

#include "core/transport/CertificateFunctions.h"

#include "support/CertFactory.h"
#include "support/PythonPlist.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the profile tests. It supplies the CMS remover that the signed case depends on and a
// builder that turns short JSON fragments into parsed profiles.
class MobileProfileTest : public ::testing::Test {
protected:
    // The remover is handed over at run time, so it is set before each test and no test relies on
    // another having run.
    void SetUp() override { HX::installCmsRemover(&HX::removeCMSIfSigned); }

    // Wraps the payloads in the PayloadContent array and appends the top-level keys after a comma,
    // then goes through plist bytes and the real loader. An empty payloads string gives an empty
    // array. The check on the bytes makes a malformed fragment show up here, because the loader
    // would turn it into an empty document.
    static PListDocument document(const QString& payloads, const QString& top = {})
    {
        QString json = QStringLiteral(R"({"PayloadContent": [%1]%2})").arg(payloads, top.isEmpty() ? "" : ", " + top);
        const QByteArray bytes = hxtest::plistFromJson(json.toUtf8());
        EXPECT_FALSE(bytes.isEmpty());
        return getMobileProfilePayload(bytes);
    }
};

// A fragment without braces, so that it can be placed inside an object next to other keys.
const char* kTopLevel = R"("PayloadIdentifier": "com.example.wifi", "PayloadDisplayName": "Office Wi-Fi",
                           "PayloadDescription": "Joins the office network", "PayloadScope": "System")";

TEST_F(MobileProfileTest, SignedAndUnsignedFilesGiveTheSameDocument)
{
    const QByteArray plist = hxtest::plistFromJson(
        QStringLiteral(R"({%1, "PayloadContent": [{"PayloadType": "com.apple.wifi.managed"}]})").arg(kTopLevel).toUtf8());
    const QString unsignedPath = hxtest::writeTempFile("wifi.mobileconfig", plist);

    // The CA has to exist before a signer can be issued from it.
    hxtest::CertFactory factory(hxtest::tempPath("pki"));
    ASSERT_FALSE(factory.createCa("Profiles CA").isNull());
    const hxtest::IssuedCertificate signer = factory.issue("Profile Signer", {}, hxtest::CertUsage::None);
    QByteArray der;
    // -nodetach keeps the plist inside the CMS message, so the signed file can be read alone, and
    // -binary stops openssl from converting line endings. No output file is named, so the DER
    // bytes arrive on standard output and are collected in der.
    ASSERT_TRUE(factory.openssl({"cms", "-sign", "-binary", "-nodetach", "-in", unsignedPath, "-signer",
                                 signer.certificatePath, "-inkey", signer.keyPath, "-outform", "DER"},
                                &der))
        << factory.error().toStdString();
    const QString signedPath = hxtest::writeTempFile("wifi-signed.mobileconfig", der);

    // Starting from true proves that the unsigned load clears the flag; the signed load then has
    // to set it again.
    bool wasSigned = true;
    const PListDocument plain = getMobileProfilePayload(unsignedPath, &wasSigned);
    EXPECT_FALSE(wasSigned);
    const PListDocument fromSigned = getMobileProfilePayload(signedPath, &wasSigned);
    EXPECT_TRUE(wasSigned);
    EXPECT_EQ(plain, fromSigned);
    EXPECT_EQ(getMobileProfilePayloadIdentifierFromFile(signedPath), "com.example.wifi");
    EXPECT_EQ(getMobileProfilePayloadDisplayName(plain), "Office Wi-Fi");
    EXPECT_EQ(getMobileProfilePayloadDescription(plain), "Joins the office network");
    EXPECT_EQ(getMobileProfilePayloadScope(plain), "System");
}

TEST_F(MobileProfileTest, BinaryProfilesReadLikeXmlOnes)
{
    const QByteArray json = QStringLiteral(R"({%1})").arg(kTopLevel).toUtf8();
    // The second argument true asks for the binary form of the same JSON, so both documents must
    // compare equal.
    EXPECT_EQ(getMobileProfilePayload(hxtest::plistFromJson(json, true)), getMobileProfilePayload(hxtest::plistFromJson(json)));
}

TEST_F(MobileProfileTest, MissingOrGarbageGivesAnEmptyDocument)
{
    // The flag starts true because an absent file must still clear it, not just leave it alone.
    bool wasSigned = true;
    EXPECT_TRUE(getMobileProfilePayload(hxtest::tempPath("absent.mobileconfig"), &wasSigned).isEmpty());
    EXPECT_FALSE(wasSigned);
    // The leading bytes are those of a DER sequence header, so the data resembles CMS at first
    // sight but holds neither a signature nor a plist.
    const PListDocument garbage = getMobileProfilePayload(QByteArray("\x30\x82 not cms, no plist"));
    EXPECT_TRUE(garbage.isEmpty());
    EXPECT_EQ(getMobileProfilePayloadIdentifier(garbage), "");
    // A false answer must leave the caller's string untouched; the preset text would reveal a
    // write.
    QString out = "kept";
    EXPECT_FALSE(MobileProfileContainsPerAppVPNPayload(garbage, out));
    EXPECT_EQ(out, "kept");
}

TEST_F(MobileProfileTest, ScopeIsReplaced)
{
    // The profile starts with scope "System", so reading "User" afterwards shows a replacement and
    // not a first insertion.
    PListDocument profile = document("", kTopLevel);
    setMobileProfilePayloadScope(profile, "User");
    EXPECT_EQ(getMobileProfilePayloadScope(profile), "User");
}

// The two SSO identifiers differ only in upper and lower case. "com.apple.ExtensibleSSO" is not
// matched, while "com.apple.extensiblesso" is.
TEST_F(MobileProfileTest, PresenceTestsCompareTheTypeExactly)
{
    const PListDocument profile = document(R"({"PayloadType": "com.halvex.mobiledevice.commandpolicy"},
                                              {"PayloadType": "com.apple.ExtensibleSSO"})");
    EXPECT_TRUE(MobileProfileContainsCommands(profile));
    EXPECT_FALSE(MobileProfileContainsPlatformSSOPayload(profile));
    EXPECT_TRUE(MobileProfileContainsPlatformSSOPayload(document(R"({"PayloadType": "com.apple.extensiblesso"})")));
}

// Here the type alone is not enough. A FileVault payload without DEConfigurationName is skipped
// and the search goes on, so the second payload supplies "Second"; if none has the name, the
// result is false and the string is unchanged.
TEST_F(MobileProfileTest, FileVaultPayloadWithoutConfigurationNameIsPassedOver)
{
    QString name = "unchanged";
    EXPECT_FALSE(MobileProfileContainsDEPayload(document(R"({"PayloadType": "com.apple.MCX.FileVault2"})"), name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_TRUE(MobileProfileContainsDEPayload(
        document(R"({"PayloadType": "com.apple.MCX.FileVault2"},
                    {"PayloadType": "com.apple.MCX.FileVault2", "DEConfigurationName": "Second"})"),
        name));
    EXPECT_EQ(name, "Second");
}

// Unlike the FileVault search, this one stops at the first payload of the type. The first
// app-layer VPN payload has no VPNUUID, so the answer is true with an empty identifier, and
// "second" is not taken.
TEST_F(MobileProfileTest, PerAppPayloadsGiveTheirIdentifierFromTheFirstOfTheirType)
{
    const PListDocument profile = document(R"(
        {"PayloadType": "com.apple.vpn.managed.applayer"},
        {"PayloadType": "com.apple.vpn.managed.applayer", "VPNUUID": "second"},
        {"PayloadType": "com.apple.webcontent-filter", "ContentFilterUUID": "filter-1"},
        {"PayloadType": "com.apple.dnsProxy.managed", "DNSProxyUUID": "dns-1"},
        {"PayloadType": "com.apple.relay.managed", "RelayUUID": "relay-1"})");
    const struct {
        const char* name;
        bool (*test)(const PListDocument&, QString&);
        const char* expected;
    } rows[] = {
        {"vpn without its key", &MobileProfileContainsPerAppVPNPayload, ""},
        {"content filter", &MobileProfileContainsContentFilterPayload, "filter-1"},
        {"dns proxy", &MobileProfileContainsDNSProxyPayload, "dns-1"},
        {"relay", &MobileProfileContainsRelayPayload, "relay-1"},
    };
    for (const auto& row : rows) {
        // The preset value separates a string that was emptied, as in the first row, from one that
        // was not written.
        QString out = "before";
        EXPECT_TRUE(row.test(profile, out)) << row.name;
        EXPECT_EQ(out, row.expected) << row.name;
    }
    QString out = "before";
    EXPECT_FALSE(MobileProfileContainsRelayPayload(document(R"({"PayloadType": "com.apple.vpn.managed"})"), out));
    EXPECT_EQ(out, "before");
}

// "B" is already in the caller's list and "A" occurs twice in the profile, so just one entry is
// added. Existing entries keep their places and the new one goes to the end, giving B, earlier, A.
// The Wi-Fi payload's UUID is ignored because its type is not a dependent one.
TEST_F(MobileProfileTest, VpnDependentPayloadsCollectEachUuidOnce)
{
    const PListDocument profile = document(R"(
        {"PayloadType": "com.apple.mail.managed", "VPNUUID": "A"},
        {"PayloadType": "com.apple.caldav.account", "VPNUUID": "B"},
        {"PayloadType": "com.apple.mail.managed", "VPNUUID": "A"},
        {"PayloadType": "com.apple.wifi.managed", "VPNUUID": "not-dependent"},
        {"PayloadType": "com.apple.eas.account"})");
    QStringList uuids{"B", "earlier"};
    EXPECT_TRUE(MobileProfileVPNUUIDsInPayloads(profile, uuids));
    EXPECT_EQ(uuids, (QStringList{"B", "earlier", "A"}));

    QStringList none;
    // The result tells whether a dependent payload type is present, not whether a UUID was
    // collected: this payload has none, so the answer is true and the list stays empty.
    EXPECT_TRUE(MobileProfileVPNUUIDsInPayloads(document(R"({"PayloadType": "com.apple.google-oauth"})"), none));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(MobileProfileVPNUUIDsInPayloads(document(R"({"PayloadType": "com.apple.wifi.managed"})"), none));
}

} // namespace
