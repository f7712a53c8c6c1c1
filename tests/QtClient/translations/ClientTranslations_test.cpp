// The daemon's own translations of the unit "client": every language is in the resources of
// what links the daemon's library, a locale picks its texts from there, and the built hxcld
// program carries all twelve.
#include "core/foundation/Translations.h"

#include "admin/EmailInvitationTemplatePreferencesVPP.h"
#include "admin/smartgroup/ExpressionFields.h"
#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/FilesetStatusTexts.h"
#include "support/QtPrinters.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTranslator>

namespace {

const QStringList kLanguages{"de", "es", "fr", "ja", "ko", "nl", "sv", "th", "tl", "tr", "zh_CN", "zh_TW"};

QString idle()
{
    return convertStatusToString(kFSIdle, 0, false);
}

class ClientTranslationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty folder on disk, so every file comes from the resources; the default
        // locale (the last candidate) is one the daemon has no file for.
        QLocale::setDefault(QLocale(QStringLiteral("fi_FI")));
        const QString disk = hxtest::tempPath("translations");
        ASSERT_TRUE(QDir().mkpath(disk));
        Translations::setTranslationFolderForTesting(disk);
    }

    void TearDown() override
    {
        Translations::unloadTranslations();
        Translations::setTranslationFolderForTesting(QString());
        QLocale::setDefault(QLocale::c());
    }

    static QString load(const QStringList& languages)
    {
        // As the daemon's application object asks: the unit "client", Qt's module files wanted.
        return Translations::loadTranslations(QCoreApplication::instance(), {"client"}, languages, false);
    }
};

} // namespace

TEST_F(ClientTranslationsTest, TheResourcesHoldTwelveLanguagesAndNoEnglish)
{
    QStringList expected;
    for (const QString& language : kLanguages)
        expected.append(QStringLiteral("client_%1.qm").arg(language));
    expected.sort();
    const QStringList found =
        QDir(QStringLiteral(":/translations")).entryList({QStringLiteral("client_*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(found, expected);

    for (const QString& language : kLanguages) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/translations/client_%1.qm").arg(language))) << language.toStdString();
        EXPECT_EQ(translator.language(), language) << "the file's own language";
        const QString text = translator.translate("QObject", "Idle");
        EXPECT_FALSE(text.isEmpty()) << language.toStdString();
        EXPECT_NE(text, QStringLiteral("Idle")) << language.toStdString();
    }
}

TEST_F(ClientTranslationsTest, TheLocalePicksItsTexts)
{
    struct Row {
        const char* name;
        QStringList languages;
        QString expected;
        QString idleText;
    };
    const Row rows[] = {
        {"German with territory, through the language file", {"de-DE"}, "de_DE", "Leerlauf"},
        {"Traditional Chinese with its script, shortened", {"zh-Hant-TW"}, "zh_TW", "\u9592\u7F6E"},
        {"Simplified Chinese", {"zh-Hans-CN"}, "zh_CN", "\u7A7A\u95F2"},
        {"Filipino by its language code", {"tl-PH"}, "tl_PH", "Walang ginagawa"},
        {"French", {"fr-CA"}, "fr_CA", "Inactif"},
        {"English first needs nothing", {"en-GB", "de"}, "en_GB", "Idle"},
        {"a language without a file is skipped", {"it-IT", "sv-SE"}, "sv_SE", "Inaktiv"},
        {"no usable language", {"it-IT"}, "", "Idle"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(load(row.languages), row.expected) << row.name;
        EXPECT_EQ(Translations::currentLanguage(), row.expected) << row.name;
        EXPECT_EQ(idle(), row.idleText) << row.name;
    }
    Translations::unloadTranslations();
    EXPECT_EQ(idle(), "Idle");
}

TEST_F(ClientTranslationsTest, TranslatedTextsKeepTheirPlaceholders)
{
    ASSERT_EQ(load({"de-DE"}), "de_DE");
    EXPECT_EQ(convertStatusToString(kFSDownloading, 0, true).arg(42), "Herunterladen: 42%");
    EXPECT_EQ(convertStatusToString(kFSActive, 2, false), "Als Abhängigkeit installiert");
    // A display text of the administration model, filled after translation.
    const EmailInvitationTemplatePreferencesVPP preferences{QStringLiteral("a body"), QStringLiteral("a subject")};
    QList<QString> messages;
    EXPECT_FALSE(preferences.IsValid(messages));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.first(), "FEHLER: Der Nachrichtentext MUSS den Text '{invite_url}' enthalten.");

    // Turkish writes the percent sign before the number.
    ASSERT_EQ(load({"tr-TR"}), "tr_TR");
    EXPECT_EQ(convertStatusToString(kFSDownloading, 0, true).arg(42), "İndiriliyor: %42");
}

TEST_F(ClientTranslationsTest, AnOptionWithADisambiguationFindsItsTranslation)
{
    // Asked for in the context "QObject" with the field's name as disambiguation.
    ASSERT_EQ(load({"de"}), "de");
    EXPECT_EQ(IOSDeviceTypeField().findOptionByName("any_ios").displayName, QString::fromUtf8("Beliebiges iOS-Gerät"));
    ASSERT_EQ(load({"zh-Hant-TW"}), "zh_TW");
    EXPECT_EQ(IOSDeviceTypeField().findOptionByName("any_ios").displayName, QString::fromUtf8("任何 iOS 裝置"));
}

TEST_F(ClientTranslationsTest, ScriptPhaseNamesComeInTheUsersLanguage)
{
    ASSERT_EQ(load({"de"}), "de");
    EXPECT_EQ(FilesetPropertyTools::activationStateName(kActivationStateActivation), "Aktivierungsskripte");
    EXPECT_EQ(FilesetPropertyTools::activationStateName(kActivationStatePackageInstallerScript),
              "Skript des Paketinstallationsprogramms");
    EXPECT_EQ(FilesetPropertyTools::activationStateToString(kActivationStateActivation), "activation")
        << "the lower-case name is not translated";
    Translations::unloadTranslations();
    EXPECT_EQ(FilesetPropertyTools::activationStateName(kActivationStateActivation), "Activation Scripts");
}

TEST(ClientTranslationsProgram, HxcldCarriesEveryLanguage)
{
    // The resource table names each file in UTF-16 (big-endian); were the translations' object
    // dropped at link time, no name would be left in the program.
    QFile program(QStringLiteral(HX_HXCLD));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << HX_HXCLD;
    const QByteArray bytes = program.readAll();
    const auto utf16be = [](const QString& text) {
        QByteArray out;
        for (const QChar c : text) {
            out.append(char(c.unicode() >> 8));
            out.append(char(c.unicode() & 0xff));
        }
        return out;
    };
    EXPECT_TRUE(bytes.contains(utf16be(QStringLiteral("translations"))));
    for (const QString& language : kLanguages) {
        EXPECT_TRUE(bytes.contains(utf16be(QStringLiteral("client_%1.qm").arg(language)))) << language.toStdString();
    }
}
