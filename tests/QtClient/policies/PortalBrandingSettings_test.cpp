// The portal branding settings the daemon writes from the portal-branding payload: which keys
// "settings.json" holds, when it is rewritten, the image files beside it and the default path.
#include "QtClient/policies/PolicyManager.h"

#include "core/foundation/SystemRoot.h"

#include "support/FakeProcessLauncher.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Runs a real PolicyManager against a temporary bundle folder and judges it by the files and log
// lines it leaves. The manager is built before SetUp sets the path variable, so these tests also
// rely on the path being looked up at the time of use.
class PortalBrandingTest : public ::testing::Test {
protected:
    // Creates "Contents" but not the "custom" folder below it, so the first application has to
    // make that folder itself.
    void SetUp() override
    {
        QDir().mkpath(PolicyManager::policyFolder());
        QDir().mkpath(hxtest::tempPath("Kiosk.app/Contents"));
        qputenv("HXCLD_KIOSK_SETTINGS_PATH", settingsPath().toUtf8());
    }
    static QString settingsPath() { return hxtest::tempPath("Kiosk.app/Contents/custom/settings.json"); }
    static QString beside(const QString& name) { return hxtest::tempPath("Kiosk.app/Contents/custom/" + name); }

    static KioskPayload kiosk(const QVariantMap& fields)
    {
        KioskPayload payload;
        payload.fields() = fields;
        return payload;
    }
    // A missing file fails the test here and gives an empty object. Text that is not JSON gives an
    // empty object without a failure.
    static QJsonObject settings()
    {
        QFile file(settingsPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // A failed ASSERT leaves only this helper and the test goes on. The file is flushed and closed
    // when it goes out of scope, before the manager reads it.
    static void writeSettings(const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves
    // that the file exists.
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before the manager so that it is built first and outlives it.
    hxtest::FakeProcessLauncher launcher;
    PolicyManager manager;
};

TEST_F(PortalBrandingTest, FirstApplicationCreatesTheFolderAndWritesThePayloadKeys)
{
    hxtest::LogFile log;
    const KioskPayload payload = kiosk({{"app_name", "Self Service"},
                                        {"theme_color", "#112233"},
                                        {"use_color_tray_icon", true},
                                        {"app_logo", "iVBO Rw0K\n"},
                                        {"app_logo_filename", "logo.png"},
                                        {"win_shortcut_icon", "AAAB"},
                                        {"win_shortcut_icon_filename", "s.ico"}});
    manager.applyKioskPolicy(&payload);
    // The comparison is exact: app_name and theme_color are stored under other names, and the
    // base64 image data must not appear in the settings at all.
    EXPECT_EQ(settings(), (QJsonObject{{"kiosk_app_name", "Self Service"},
                                       {"kiosk_app_logo_filename", "logo.png"},
                                       {"primary_color", "#112233"},
                                       {"use_color_tray_icon", true},
                                       {"win_shortcut_icon_filename", "s.ico"}}));
    EXPECT_TRUE(bytes(settingsPath()).contains("\n    \"")); // indented
    // Characters outside the alphabet are skipped.
    EXPECT_EQ(bytes(beside("logo_image")), QByteArray::fromHex("89504e470d0a"));
    // The icon goes to a fixed file name, while the payload's "s.ico" is only recorded in the
    // settings. "AAAB" decodes to the bytes 00 00 01.
    EXPECT_EQ(bytes(beside("shortcut.ico")), QByteArray::fromHex("000001"));
    EXPECT_EQ(log.containing("Kiosk settings were updated from policy and will be applied at next logon").size(), 1);
}

TEST_F(PortalBrandingTest, SamePayloadAgainLeavesTheSettingsButRewritesTheLogo)
{
    const KioskPayload payload = kiosk({{"app_name", "A"}, {"app_logo", "AAEC"}, {"app_logo_filename", "l.png"}});
    manager.applyKioskPolicy(&payload);
    // With the image gone, only a fresh write by the second application can bring it back.
    QFile::remove(beside("logo_image"));
    writeSettings(bytes(settingsPath()) + "\n"); // a mark that a rewrite would drop
    hxtest::LogFile log;
    manager.applyKioskPolicy(&payload);
    // The indented JSON ends in one newline and the mark adds a second. A rewrite would leave just
    // one.
    EXPECT_TRUE(bytes(settingsPath()).endsWith("}\n\n"));
    EXPECT_TRUE(log.containing("Kiosk settings were updated").isEmpty());
    EXPECT_EQ(bytes(beside("logo_image")), QByteArray::fromHex("000102"));
}

TEST_F(PortalBrandingTest, KeysThePayloadLacksAreRemovedAndForeignKeysStay)
{
    // Covers three cases at once: a managed key to replace, a managed key the payload lacks, and
    // "locale", which the manager does not own.
    writeSettings(R"({"primary_color": "#000000", "kiosk_app_name": "Old", "locale": "de"})");
    const KioskPayload payload = kiosk({{"app_name", "New"}});
    manager.applyKioskPolicy(&payload);
    EXPECT_EQ(settings(), (QJsonObject{{"kiosk_app_name", "New"}, {"locale", "de"}}));
}

TEST_F(PortalBrandingTest, PayloadWithoutManagedKeysCreatesNoFile)
{
    const KioskPayload payload = kiosk({{"something_else", 1}});
    manager.applyKioskPolicy(&payload);
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

TEST_F(PortalBrandingTest, LogoWithoutFileNameIsNotWrittenAndAnOldOneGoes)
{
    const KioskPayload first = kiosk({{"app_logo", "AAEC"}, {"app_logo_filename", "l.png"}});
    manager.applyKioskPolicy(&first);
    ASSERT_TRUE(QFile::exists(beside("logo_image")));
    // Image data without app_logo_filename counts as no logo, so the image from the first payload
    // must be deleted and its name dropped from the settings.
    const KioskPayload second = kiosk({{"app_logo", "AAEC"}, {"app_name", "x"}});
    manager.applyKioskPolicy(&second);
    EXPECT_FALSE(QFile::exists(beside("logo_image")));
    EXPECT_FALSE(settings().contains("kiosk_app_logo_filename"));
}

TEST_F(PortalBrandingTest, StoredTrueTextEqualsAPayloadTrue)
{
    writeSettings(R"({"use_color_tray_icon": "true"})");
    const KioskPayload payload = kiosk({{"use_color_tray_icon", true}});
    manager.applyKioskPolicy(&payload);
    // A rewrite would have stored the JSON boolean, which does not equal the string "true", so
    // this shows that the file was left alone.
    EXPECT_EQ(settings().value("use_color_tray_icon"), "true");
}

TEST_F(PortalBrandingTest, MalformedFileEndsUpWithTheManagedKeysOnly)
{
    // Unreadable content must not block the update: nothing of it survives and the file is built
    // from the payload alone.
    writeSettings("{ not json");
    const KioskPayload payload = kiosk({{"theme_color", "#abcdef"}});
    manager.applyKioskPolicy(&payload);
    EXPECT_EQ(settings(), (QJsonObject{{"primary_color", "#abcdef"}}));
}

TEST_F(PortalBrandingTest, NoPayloadDeletesTheSettingsButNotTheImages)
{
    const KioskPayload payload = kiosk({{"app_name", "A"}, {"app_logo", "AAEC"}, {"app_logo_filename", "l.png"},
                                        {"win_shortcut_icon", "AAEC"}, {"win_shortcut_icon_filename", "s.ico"}});
    manager.applyKioskPolicy(&payload);
    hxtest::LogFile log;
    // A default Policy carries no kiosk payload, so this reaches the deletion through the normal
    // policy entry point.
    manager.newPolicy(Policy());
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_TRUE(QFile::exists(beside("logo_image")));
    EXPECT_TRUE(QFile::exists(beside("shortcut.ico")));
    EXPECT_EQ(log.containing("No Kiosk policy associated. Deleting " + settingsPath()).size(), 1);
}

TEST_F(PortalBrandingTest, FolderThatCannotBeMadeIsLoggedAsWriteFailures)
{
    // Removes the parent of "custom" as well, and the manager does not recreate the bundle. The
    // settings and the logo then fail with one line each, so neither failure stops the other
    // attempt.
    QDir(hxtest::tempPath("Kiosk.app")).removeRecursively();
    hxtest::LogFile log;
    const KioskPayload payload = kiosk({{"app_name", "A"}, {"app_logo", "AAEC"}, {"app_logo_filename", "l.png"}});
    manager.applyKioskPolicy(&payload);
    EXPECT_EQ(log.containing("[updateSettingsFile] Cannot open file for writing: " + settingsPath()).size(), 1);
    EXPECT_EQ(log.containing("[updateLogoFile] Cannot open file for writing: ").size(), 1);
}

TEST_F(PortalBrandingTest, EmptyVariableSelectsTheBundlePath)
{
    // A variable that is set but empty counts as not set. Only the path is computed here, so
    // nothing is written to the default location.
    qputenv("HXCLD_KIOSK_SETTINGS_PATH", "");
    EXPECT_EQ(PolicyManager::kioskSettingsPath(),
              HX::systemPath("/usr/local/sbin/Halvex.app/Contents/MacOS/Halvex Kiosk.app/Contents/custom/settings.json"));
}

} // namespace
