#include "core/foundation/PListDocument.h"
#include "core/platform/ApplicationBundleQuery.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// On Linux the bundles are the "*.app" folders directly in the system root's "/Applications".
TEST(ApplicationBundleQueryTest, LinuxBundlesInApplications)
{
    const QString apps = hxtest::tempPath(QStringLiteral("Applications"));
    ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/Zed.app/Contents")));
    ASSERT_TRUE(PListDocument(QVariantMap{{QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.zed")},
                                          {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.1")}})
                    .save(apps + QStringLiteral("/Zed.app/Contents/Info.plist"), true));
    ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/Zed.app/Contents/MacOS")));
    hxtest::writeTempFile(QStringLiteral("Applications/Zed.app/Contents/MacOS/zed"), QByteArray(1000, 'z'));
    ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/Bare.app")));
    ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/NotABundle")));
    ASSERT_TRUE(QDir().mkpath(apps + QStringLiteral("/Bare.app/Nested.app")));

    QList<QVariantMap> results;
    ASSERT_EQ(HX::nativeApplicationBundleQuery().run(&results), HX::ApplicationBundleQuery::Outcome::Ran);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.at(0).value(QStringLiteral("kMDItemFSName")), QStringLiteral("Bare.app"));
    EXPECT_FALSE(results.at(0).contains(QStringLiteral("kMDItemCFBundleIdentifier")));
    const QVariantMap& zed = results.at(1);
    EXPECT_EQ(zed.value(QStringLiteral("kMDItemPath")), apps + QStringLiteral("/Zed.app"));
    EXPECT_EQ(zed.value(QStringLiteral("kMDItemCFBundleIdentifier")), QStringLiteral("com.example.zed"));
    EXPECT_EQ(zed.value(QStringLiteral("kMDItemVersion")), QStringLiteral("2.1"));
    EXPECT_GE(zed.value(QStringLiteral("kMDItemFSSize")).toLongLong(), 1000);
    EXPECT_TRUE(zed.value(QStringLiteral("kMDItemFSCreationDate")).toDateTime().isValid());
}

} // namespace
