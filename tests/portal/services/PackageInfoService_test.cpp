// The portal's version from the runner's bundle, with the built-in version when the bundle has
// none to give.
#include "portal/src/services/BundlePackageInfoService.h"

#include "support/LogCapture.h"
#include "support/PortalTestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(PackageInfo, ReadsTheBundleVersionOfAnXmlInfoPlist)
{
    BundlePackageInfoService service(portaltest::testdata("bundle/Contents"));
    const VersionInfo info = service.getVersionInfo();
    EXPECT_EQ(info.version, "17.2.3");   // the short version, not CFBundleVersion
    EXPECT_EQ(info.buildRevision, BundlePackageInfoService::builtRevision());
    EXPECT_FALSE(info.buildRevision.isEmpty());
}

TEST(PackageInfo, ReadsABinaryInfoPlistAsMacOSWritesIt)
{
    const QString contents = portaltest::tempPath("Binary.app/Contents");
    QDir().mkpath(contents);
    QByteArray err;
    ASSERT_EQ(portaltest::runPython({portaltest::testdata("make_plist.py"), "binary", contents + "/Info.plist"}, nullptr,
                                    &err, R"({"CFBundleShortVersionString": "18.0", "CFBundleVersion": "1800"})"),
              0)
        << err.toStdString();
    EXPECT_EQ(BundlePackageInfoService(contents).getVersionInfo().version, "18.0");
}

TEST(PackageInfo, FallsBackToTheBuiltVersion)
{
    struct Row {
        const char* name;
        const char* infoPlist;   // nullptr: no file
        bool warns;
    };
    const Row rows[] = {
        {"no bundle", nullptr, false},
        {"not a property list", "garbage", true},
        {"version missing", "<plist><dict><key>CFBundleVersion</key><string>9</string></dict></plist>", true},
        {"version not a text", "<plist><dict><key>CFBundleShortVersionString</key><integer>9</integer></dict></plist>",
         true},
        {"root not a dict", "<plist><array><string>1.0</string></array></plist>", true},
    };
    int index = 0;
    for (const Row& row : rows) {
        const QString contents = portaltest::tempPath(QStringLiteral("case%1/Contents").arg(index++));
        QDir().mkpath(contents);
        if (row.infoPlist)
            portaltest::writeFile(contents + "/Info.plist", row.infoPlist);
        portaltest::LogCapture log;
        const VersionInfo info = BundlePackageInfoService(contents).getVersionInfo();
        EXPECT_EQ(info.version, BundlePackageInfoService::builtVersion()) << row.name;
        EXPECT_FALSE(info.version.isEmpty()) << row.name;
        EXPECT_EQ(log.contains("Cannot read the bundle version"), row.warns) << row.name;
    }
}


} // namespace
