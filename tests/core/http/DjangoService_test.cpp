// Paths of the management web service's endpoints: flag and priority forms, and outside texts
// that must stay inside their own path segment or query value.

#include "core/http/DjangoService.h"

#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* name;
    QString path;
    const char* expected;
};

// Resolving the path against the server root must keep the endpoint's own segments.
QUrl resolved(const QString& path)
{
    return QUrl(QStringLiteral("https://server.example:20443/")).resolved(QUrl(path, QUrl::StrictMode));
}

} // namespace

TEST(DjangoServicePaths, EndpointTable)
{
    const PathCase cases[] = {
        {"mdm info, inventory asked, priority 0",
         HX::DjangoService::mdmInformationPath(QStringLiteral("FP-123"), true, 0),
         "api/osx_mdm_information/FP-123?request_inv_info=1&priority=0"},
        {"mdm info, no inventory, priority 1",
         HX::DjangoService::mdmInformationPath(QStringLiteral("FP-123"), false, 1),
         "api/osx_mdm_information/FP-123?request_inv_info=0&priority=1"},
        {"package hashes", HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), QStringLiteral("hxcld")),
         "api/get-package-hashes?platform=OSX&app=hxcld"},
        {"package hashes, application with a space",
         HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), QStringLiteral("Halvex Kiosk")),
         "api/get-package-hashes?platform=OSX&app=Halvex%20Kiosk"},
        {"recovery key", HX::DjangoService::personalRecoveryKeyPath(QStringLiteral("FP-123")),
         "apple/filevault2/personal_recovery_key/FP-123"},
        {"fingerprint with path characters",
         HX::DjangoService::personalRecoveryKeyPath(QStringLiteral("../../admin/users?x=1#f")),
         "apple/filevault2/personal_recovery_key/..%2F..%2Fadmin%2Fusers%3Fx%3D1%23f"},
        {"fingerprint with query characters",
         HX::DjangoService::mdmInformationPath(QStringLiteral("a?request_inv_info=1&priority=9"), false, 1),
         "api/osx_mdm_information/a%3Frequest_inv_info%3D1%26priority%3D9?request_inv_info=0&priority=1"},
        {"application with query characters",
         HX::DjangoService::packageHashesPath(QStringLiteral("OSX"), QStringLiteral("x&platform=WIN#y+z")),
         "api/get-package-hashes?platform=OSX&app=x%26platform%3DWIN%23y%2Bz"},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.path.toStdString(), std::string(c.expected)) << c.name;
}

TEST(DjangoServicePaths, OutsideTextCannotLeaveItsSegmentOrValue)
{
    const QString hostile = QStringLiteral("../x/%2e%2e/?a=b&c#d \u00e9");
    const QUrl key = resolved(HX::DjangoService::personalRecoveryKeyPath(hostile));
    EXPECT_EQ(key.path(QUrl::FullyEncoded).section(QLatin1Char('/'), 0, -2),
              QStringLiteral("/apple/filevault2/personal_recovery_key"));
    EXPECT_EQ(QUrl::fromPercentEncoding(key.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1).toLatin1()), hostile);
    EXPECT_FALSE(key.hasQuery());
    EXPECT_FALSE(key.hasFragment());

    const QUrl mdm = resolved(HX::DjangoService::mdmInformationPath(hostile, true, 7));
    EXPECT_TRUE(mdm.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/api/osx_mdm_information/")));
    EXPECT_EQ(mdm.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 3);
    const QUrlQuery mdmQuery(mdm);
    EXPECT_EQ(mdmQuery.queryItems().size(), 2);
    EXPECT_EQ(mdmQuery.queryItemValue(QStringLiteral("request_inv_info")), QStringLiteral("1"));
    EXPECT_EQ(mdmQuery.queryItemValue(QStringLiteral("priority")), QStringLiteral("7"));

    const QUrl hashes = resolved(HX::DjangoService::packageHashesPath(hostile, hostile));
    EXPECT_EQ(hashes.path(), QStringLiteral("/api/get-package-hashes"));
    EXPECT_FALSE(hashes.hasFragment());
    const QUrlQuery hashQuery(hashes);
    ASSERT_EQ(hashQuery.queryItems().size(), 2);
    EXPECT_EQ(hashQuery.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded), hostile);
    EXPECT_EQ(hashQuery.queryItemValue(QStringLiteral("app"), QUrl::FullyDecoded), hostile);
}
