#include "core/platform/SystemHelpers.h"

#include "support/FakePlatformServices.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QSslCertificate testCertificate()
{
    QFile file(hxtest::testDataPath(QStringLiteral("core/platform/testdata/trusted-ca.pem")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QSslCertificate(file.readAll(), QSsl::Pem);
}

TEST(TrustStore, TrueWhenTheCertificateIsThereAfterwards)
{
    hxtest::FakePlatformServices platform;
    const QSslCertificate certificate = testCertificate();
    ASSERT_FALSE(certificate.isNull());
    using Result = HX::PlatformServices::TrustResult;
    const struct {
        const char* name;
        Result platformResult;
        bool result;
    } rows[] = {
        {"added", Result::Added, true},
        {"already present", Result::AlreadyPresent, true},
        {"failed", Result::Failed, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.setTrustResult(row.platformResult);
        EXPECT_EQ(HX::addCertificateTotrustStore(certificate), row.result);
        EXPECT_EQ(platform.trustedCertificates().last(), certificate.toDer());
    }
}

TEST(TrustStore, NullCertificateFailsWithoutAsking)
{
    hxtest::FakePlatformServices platform;
    hxtest::LogFile log(FATAL);
    EXPECT_FALSE(HX::addCertificateTotrustStore(QSslCertificate()));
    EXPECT_TRUE(platform.trustedCertificates().isEmpty());
    EXPECT_EQ(log.messages().size(), 1);
}

TEST(DefaultsLanguages, EmptyInUnitTests)
{
    hxtest::FakePlatformServices platform;
    platform.setPreferredLanguages({QStringLiteral("de-CH"), QStringLiteral("en")});
    EXPECT_TRUE(HX::defaultsLanguages().isEmpty());
}

} // namespace
