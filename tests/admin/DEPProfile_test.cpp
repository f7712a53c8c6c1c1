#include "admin/DEPProfile.h"
#include "model/ComponentClass.h"
#include "support/CertFactory.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

TEST(DEPProfileCertificates, WrittenAsOneBase64DerTextEachAndReadBackInOrder)
{
    hxtest::CertFactory factory(hxtest::tempPath(QStringLiteral("dep-certs")));
    const hxtest::IssuedCertificate ca = factory.createCa(QStringLiteral("Anchor CA"));
    const hxtest::IssuedCertificate host = factory.issue(QStringLiteral("Supervising Host"));
    ASSERT_FALSE(ca.isNull()) << factory.error().toStdString();
    ASSERT_FALSE(host.isNull()) << factory.error().toStdString();

    DEPProfile profile;
    profile.setAnchor_certs({host.certificate(), ca.certificate()});
    // The DER bytes come from the openssl command, not from our own encoder.
    const QStringList stored = profile.value("anchor_certs").toStringList();
    EXPECT_EQ(stored, (QStringList{QString::fromLatin1(host.certificateDer().toBase64()),
                                   QString::fromLatin1(ca.certificateDer().toBase64())}));
    for (const QString& text : stored)
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    EXPECT_EQ(profile.getAnchor_certs(), (QList<QSslCertificate>{host.certificate(), ca.certificate()}));

    profile.setSupervising_host_certs({});
    ASSERT_TRUE(profile.contains("supervising_host_certs"));
    EXPECT_TRUE(profile.value("supervising_host_certs").toStringList().isEmpty());
    EXPECT_TRUE(profile.getSupervising_host_certs().isEmpty());
}

TEST(DEPProfileCertificates, TextThatIsNoCertificateKeepsItsPlaceAsANullOne)
{
    DEPProfile profile;
    profile.insert("supervising_host_certs", QStringList{QStringLiteral("bm90IGEgY2VydGlmaWNhdGU="), QString()});
    const QList<QSslCertificate> read = profile.getSupervising_host_certs();
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read[0].isNull());
    EXPECT_TRUE(read[1].isNull());
}

TEST(DEPProfileCertificates, KeysFollowTheSchemaColumnsOnceLoaded)
{
    // The schema's column is the field name itself; with or without the schema the same keys
    // are used, and nothing lands under an empty key.
    ComponentClass::setAllFromVariant({});
    DEPProfile without;
    without.setSkip_setup_items({QStringLiteral("Siri")});
    EXPECT_EQ(without.m_data.keys(), QStringList{QStringLiteral("skip_setup_items")});

    ComponentClass::setAllFromVariant(QVariantMap{
        {QStringLiteral("DEPProfile"),
         QVariantMap{{QStringLiteral("fields"),
                      QVariantList{QVariantMap{{QStringLiteral("column"), QStringLiteral("skip_setup_items")},
                                               {QStringLiteral("type"), QStringLiteral("jsonlist")}}}}}}});
    ASSERT_EQ(HXIDEPProfile::skip_setup_itemsField().column, QStringLiteral("skip_setup_items"));
    DEPProfile with;
    with.setSkip_setup_items({QStringLiteral("Siri"), QStringLiteral("Privacy")});
    EXPECT_EQ(with.m_data.keys(), QStringList{QStringLiteral("skip_setup_items")});
    EXPECT_EQ(with.getSkip_setup_items(), (QStringList{QStringLiteral("Siri"), QStringLiteral("Privacy")}));
    ComponentClass::setAllFromVariant({});
}

TEST(DEPProfileSettings, PassedThroughWhateverTheirType)
{
    const QVariant values[] = {QVariant(QStringLiteral("text")), QVariant(7), QVariantMap{{QStringLiteral("a"), 1}},
                               QVariant::fromValue(nullptr)};
    for (const QVariant& v : values) {
        DEPProfile profile;
        profile.setForce_file_vault_profile(v);
        profile.setPlatform_sso_package(v);
        EXPECT_EQ(profile.getForce_file_vault_profile(), v);
        EXPECT_EQ(profile.getPlatform_sso_package(), v);
    }
    DEPProfile profile;
    profile.setPlatform_sso_package_revision_id(QVariant());
    EXPECT_TRUE(profile.contains("platform_sso_package_revision_id"));
    EXPECT_FALSE(profile.hasPlatform_sso_package_revision_id());
    profile.setAwait_device_configured(true);
    profile.setSetup_requires_approval(true);
    EXPECT_TRUE(profile.value("await_device_configured").toBool());
    EXPECT_TRUE(profile.value("setup_requires_approval").toBool());
}
