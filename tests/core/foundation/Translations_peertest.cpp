// The translation loader against real translation files compiled by lrelease (and a
// resource bundle made by rcc) at test time.
#include "core/foundation/Translations.h"

#include "core/foundation/FilesetStatusTexts.h"
#include "core/foundation/Logger.h"
#include "support/FakeProcessLauncher.h"
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QResource>
#include <QTranslator>

namespace {

const QString kLrelease = QStringLiteral("/usr/lib/qt6/bin/lrelease");
const QString kRcc = QStringLiteral("/usr/lib/qt6/libexec/rcc");

QString source(const QString& name)
{
    return hxtest::testDataPath(QStringLiteral("core/foundation/testdata/translations/%1.ts").arg(name));
}

// Runs lrelease on one source file; exit code 0 means success. A failure is recorded here with
// lrelease's error output but does not end the test, so SetUp has to check the result to stop.
bool compile(const QString& ts, const QString& qm)
{
    QByteArray out;
    QByteArray err;
    const int code = hxtest::runProgram(kLrelease, {source(ts), QStringLiteral("-qm"), qm}, &out, &err);
    if (code != 0)
        ADD_FAILURE() << "lrelease " << ts.toStdString() << ": " << err.toStdString();
    return code == 0;
}

// Shows which translator answers at the moment of the call: the text changes with the loaded
// language and stays "Idle" when no translator has it.
QString idle()
{
    return convertStatusToString(kFSIdle, 0, false);
}

// Compiles the translation files for each test and points the loader at them. The loader is called
// without an object, so its folder, its current language and the installed translators would carry
// over into the next test if TearDown did not reset them.
class TranslationsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The last candidate is the default locale's name: a language without files, here
        // or among the daemon's own translations, which every test binary carries.
        QLocale::setDefault(QLocale(QStringLiteral("fi_FI")));
        m_disk = hxtest::tempPath("translations");
        const QString resources = hxtest::tempPath("resources");
        ASSERT_TRUE(QDir().mkpath(m_disk));
        ASSERT_TRUE(QDir().mkpath(resources + "/translations"));
        // Italian is not compiled to disk, so it can be found only in the resource bundle. French
        // exists in both places with different texts, which tells the two sources apart, and extra
        // exists in German only.
        for (const char* name : {"client_de", "client_zh_TW", "client_fr", "qtbase_de", "extra_de"})
            ASSERT_TRUE(compile(QString::fromLatin1(name), m_disk + "/" + name + ".qm"));
        ASSERT_TRUE(compile("client_fr-resource", resources + "/translations/client_fr.qm"));
        ASSERT_TRUE(compile("client_it-resource", resources + "/translations/client_it.qm"));

        QFile qrc(resources + "/bundle.qrc");
        ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
        // A resource path is the prefix plus the file name as written, here
        // :/translations/client_fr.qm. rcc looks the names up relative to the .qrc file, so the
        // compiled files must lie in a translations folder beside it.
        qrc.write("<RCC><qresource prefix=\"/\">"
                  "<file>translations/client_fr.qm</file><file>translations/client_it.qm</file>"
                  "</qresource></RCC>\n");
        // Closing flushes the buffered text before rcc, a separate process, reads the file.
        qrc.close();
        const QString bundle = resources + "/bundle.rcc";
        QByteArray err;
        ASSERT_EQ(hxtest::runProgram(kRcc, {"-binary", qrc.fileName(), "-o", bundle}, nullptr, &err), 0)
            << err.toStdString();
        ASSERT_TRUE(QResource::registerResource(bundle));
        ASSERT_TRUE(QFile::exists(":/translations/client_it.qm"));

        Translations::setTranslationFolderForTesting(m_disk);
    }

    void TearDown() override
    {
        Translations::unloadTranslations();
        Translations::setTranslationFolderForTesting(QString());
    }

    QString m_disk;
    // The diagnostic block asks the shell for the macOS defaults.
    hxtest::FakeProcessLauncher m_executor;
};

} // namespace

TEST_F(TranslationsTest, PicksTheFileForEachLocale)
{
    struct Row {
        const char* name;
        QStringList languages;
        QStringList units;
        QString expected;
        QString idleText;
    };
    const QStringList client{"client"};
    // The result names the candidate that matched, not the file: de-DE gives de_DE although
    // client_de supplies the text. English is accepted without a file, so the de after it is not
    // reached. With the units client and extra, fr is passed over because there is no extra_fr.
    const Row rows[] = {
        {"territory falls back to language file", {"de-DE"}, client, "de_DE", "Leerlauf"},
        {"script form shortened", {"zh-Hant-TW"}, client, "zh_TW", "\u9592\u7F6E"},
        {"english needs nothing", {"en-US", "de"}, client, "en_US", "Idle"},
        {"unknown language skipped", {"xx-YY", "de"}, client, "de", "Leerlauf"},
        {"from resources", {"it-IT"}, client, "it_IT", "Inattivo"},
        {"disk before resources", {"fr"}, client, "fr", "Inactif (disque)"},
        {"nothing found", {"xx"}, client, "", "Idle"},
        // The unit installed last answers first.
        {"every mandatory unit needed", {"fr", "de"}, {"client", "extra"}, "de", "Leerlauf (extra)"},
        {"no mandatory units", {"fr"}, {}, "fr", "Idle"},
    };
    // Nothing is unloaded between rows, so each load must also clear the one before: the row that
    // finds nothing follows a French one and still expects "Idle".
    for (const Row& row : rows) {
        const QString result =
            Translations::loadTranslations(QCoreApplication::instance(), row.units, row.languages, true);
        EXPECT_EQ(result, row.expected) << row.name;
        EXPECT_EQ(Translations::currentLanguage(), row.expected) << row.name;
        EXPECT_EQ(idle(), row.idleText) << row.name;
    }
}

TEST_F(TranslationsTest, DiagnosticsGoThroughTheProcessRunnerWhenDebugIsOn)
{
    dlog_set_threshold(DEBUG);
    Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"de"}, true);
    QStringList commands;
    for (const auto& call : m_executor.calls())
        commands.append(call.program + " " + call.arguments.join(' '));
    EXPECT_EQ(commands, (QStringList{"/bin/sh -c defaults read -g AppleLocale", "/bin/sh -c defaults read -g AppleLanguages",
                                     "/bin/sh -c defaults read -g"}));
    // The three commands of the first load would otherwise still be on record and fail the
    // emptiness check below.
    m_executor.clearCalls();
    dlog_set_threshold(INFO);
    Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"de"}, true);
    EXPECT_TRUE(m_executor.calls().isEmpty());
}

TEST_F(TranslationsTest, ReloadReplacesAndUnloadRemoves)
{
    ASSERT_EQ(Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"de"}, false), "de");
    EXPECT_EQ(idle(), "Leerlauf");
    ASSERT_EQ(Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"fr"}, false), "fr");
    EXPECT_EQ(idle(), "Inactif (disque)");
    Translations::unloadTranslations();
    EXPECT_EQ(idle(), "Idle");
    EXPECT_EQ(Translations::currentLanguage(), QString());
    // Translators stay children of the application after removal.
    EXPECT_FALSE(QCoreApplication::instance()->findChildren<QTranslator*>().isEmpty());
}

TEST_F(TranslationsTest, QtModuleFilesAreAddedWhenWanted)
{
    // translate() returns the source text when no installed translator knows it, so the English
    // marker means that no Qt module file answers.
    const auto marker = [] { return QCoreApplication::translate("QObject", "Qt module marker"); };
    ASSERT_EQ(Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"de"}, true), "de");
    EXPECT_EQ(marker(), "Qt module marker");
    ASSERT_EQ(Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"de"}, false), "de");
    EXPECT_EQ(marker(), "Qt-Modul");
    EXPECT_EQ(idle(), "Leerlauf");
    // Missing module files do not stop a language.
    ASSERT_EQ(Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {"fr"}, false), "fr");
    // No qtbase_fr was compiled, so the source text also shows that the German module file of the
    // previous load is gone.
    EXPECT_EQ(marker(), "Qt module marker");
}

TEST_F(TranslationsTest, WithoutLanguagesTheSystemLocaleComesFirst)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QStringList candidates = Translations::candidateLanguages({});
    ASSERT_FALSE(candidates.isEmpty());
    // The system locale reads as empty in unit tests: an empty candidate that finds nothing.
    EXPECT_EQ(candidates.first(), QString());
    ASSERT_GE(candidates.size(), 3);
    // Then the default locale's UI languages (Qt names them with their script first).
    EXPECT_TRUE(candidates.at(1).startsWith("de_")) << candidates.join(',').toStdString();
    EXPECT_TRUE(candidates.contains("de_DE"));
    EXPECT_EQ(candidates.last(), "de_DE");
    // The empty first candidate finds nothing, so the second one wins and is returned with its
    // script, although the text comes from client_de.
    EXPECT_EQ(Translations::loadTranslations(QCoreApplication::instance(), {"client"}, {}, true), candidates.at(1));
    EXPECT_EQ(idle(), "Leerlauf");
}

TEST(TranslationsCandidates, Table)
{
    QLocale::setDefault(QLocale(QStringLiteral("sv_SE")));
    struct Row {
        QStringList languages;
        QStringList expected;
    };
    // Dashes become underscores, and a tag of three parts is followed by its form without the
    // script: zh-Hant-TW gives zh_Hant_TW, then zh_TW. The short form is left out if already
    // listed, as in the fourth row, but a requested tag is added even as a duplicate, so the
    // second row holds zh_TW twice. Four parts are not shortened. The default locale's name ends
    // each list.
    const Row rows[] = {
        {{"de-DE"}, {"de_DE", "sv_SE"}},
        {{"zh-Hant-TW", "zh-TW"}, {"zh_Hant_TW", "zh_TW", "zh_TW", "sv_SE"}},
        {{"sr-Latn-RS", "sr_RS"}, {"sr_Latn_RS", "sr_RS", "sr_RS", "sv_SE"}},
        {{"zh_TW", "zh-Hant-TW"}, {"zh_TW", "zh_Hant_TW", "sv_SE"}},
        {{"a-b-c-d"}, {"a_b_c_d", "sv_SE"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Translations::candidateLanguages(row.languages), row.expected) << row.languages.join(',').toStdString();
}
