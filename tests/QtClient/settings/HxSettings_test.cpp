// The settings object under the configuration: keys qualified in an ini file, plain in the
// property-list file.
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include "QtClient/settings/HxSettings.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

TEST(HxSettings, IniKeysGetTheirGroupAndPlistKeysStayPlain)
{
    const QString ini = hxtest::tempPath("hxMain.ini");
    {
        // The object lives only in this block, so it is gone before the file is opened again below
        // and the checks read what reached the disk.
        auto settings = HX::HxSettings::iniFile(ini);
        settings->setValue("dravik1", "relay.example");
        // Names starting with dravik land in the XServer group and the two others used here in
        // XClient, while callers pass the plain name for writing, lookup and removal alike.
        settings->setValue("dravikRouting", true);
        settings->setValue("server", "srv.example");
        settings->setValue("tickleInterval", 300);
        settings->setValue("dravik2IP", "10.0.0.2");
        // Removal has to qualify the name as writing does; otherwise XServer/dravik2IP would still
        // be in the file at the last ini check.
        settings->remove("dravik2IP");
        EXPECT_TRUE(settings->contains("server"));
        EXPECT_EQ(settings->value("dravik1").toString(), QStringLiteral("relay.example"));
    }
    // Read with plain QSettings: where the keys really are.
    QSettings plain(ini, QSettings::IniFormat);
    EXPECT_EQ(plain.value("XServer/dravik1").toString(), QStringLiteral("relay.example"));
    EXPECT_TRUE(plain.value("XServer/dravikRouting").toBool());
    EXPECT_EQ(plain.value("XClient/server").toString(), QStringLiteral("srv.example"));
    EXPECT_EQ(plain.value("XClient/tickleInterval").toInt(), 300);
    EXPECT_FALSE(plain.contains("XServer/dravik2IP"));

    const QString list = hxtest::tempPath("hxcld.plist");
    HX::HxSettings::prepareFile(list, 0644);
    {
        auto settings = HX::HxSettings::plistFile(list);
        EXPECT_EQ(settings->getQualifier("dravik1"), QString());
        settings->setValue("dravik1", "relay.example");
    }
    // The raw text is searched, so a key written with a group in front of it would not match.
    EXPECT_TRUE(hxtest::fileContents(list).contains("<key>dravik1</key>"));
}

} // namespace
