// The portal's three languages: every source text of the code has its French and German
// translation in the Linguist sources, the compiled translations reach the messages, and the
// languages a locale resolves to.
#include "portal/src/utils/TranslateDelegate.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

namespace {

using Key = std::pair<QString, QString>;   // context, source text

// Every message of a Linguist file with its translation; unfinished, vanished and obsolete
// entries count as untranslated.
QMap<Key, QString> readTs(const QString& path)
{
    // Reads the file as a stream and relies on the order of the elements: a context's name comes
    // before its messages, and a message's source before its translation. The last name and source
    // seen form the key, so one name serves all messages up to the next.
    QMap<Key, QString> out;
    QFile file(path);
    // An EXPECT, because an ASSERT cannot be used in a function that returns a value. Reading goes
    // on after a failure, and the test is marked as failed.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // The attributes must be taken first: readElementText moves the reader on to the end
            // tag, where they are gone.
            const QString type = xml.attributes().value("type").toString();
            // By default readElementText reports an error on a child element, so a translation
            // with plural forms inside would end the loop and fail the check below.
            const QString text = xml.readElementText();
            // An entry with a type keeps its key but gets an empty text. So contains() still finds
            // it, while missingTranslations reports it. A repeated key overwrites the earlier
            // entry.
            out.insert({context, source}, type.isEmpty() ? text : QString());
        }
    }
    // atEnd() is also true after an error, so a broken file ends the loop early; without this
    // check it would look like a short but valid one.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

// Reports the gaps in the order of sources, as "context: text".
QStringList missingTranslations(const QList<Key>& sources, const QString& tsPath)
{
    const QMap<Key, QString> translations = readTs(tsPath);
    QStringList missing;
    for (const Key& key : sources) {
        // value() gives an empty string for an absent key, so a text that is not in the file and
        // one without a finished translation are treated alike.
        if (translations.value(key).isEmpty())
            missing.append(key.first + ": " + key.second);
    }
    return missing;
}

// The source texts as lupdate finds them in the portal's code.
QList<Key> sourceTexts()
{
    // Extracted into a fresh temporary file, not into the portal's own ones. Only the keys are
    // used, since a new extraction has no translations yet.
    const QString ts = portaltest::tempPath("extracted.ts");
    QByteArray out;
    QByteArray err;
    const int rc = portaltest::run(HX_LUPDATE, {"-silent", "-recursive", HX_PORTAL_SRC_DIR, "-ts", ts}, &out, &err);
    EXPECT_EQ(rc, 0) << err.toStdString();
    return readTs(ts).keys();
}

// For "fr" this gives portal_fr.ts in the translations directory set by the build.
QString tsFile(const char* language)
{
    return QStringLiteral(HX_PORTAL_TS_DIR) + "/portal_" + language + ".ts";
}

TEST(Translations, EverySourceTextHasFrenchAndGerman)
{
    const QList<Key> sources = sourceTexts();
    // Guards against an extraction that finds nothing: with an empty list the loops below would
    // pass without checking a single text.
    ASSERT_GE(sources.size(), 5);
    // French and German need a finished text for each key. English below only needs the key to be
    // present, so its entries may stay unfinished.
    for (const char* language : {"fr", "de"}) {
        const QStringList missing = missingTranslations(sources, tsFile(language));
        EXPECT_TRUE(missing.isEmpty()) << language << " lacks:\n" << missing.join("\n").toStdString();
    }
    // English, the source language, has its file and every text in it.
    for (const Key& key : sources)
        EXPECT_TRUE(readTs(tsFile("en")).contains(key)) << key.second.toStdString();
}

// Runs the check on a file with known gaps, to show that an empty result in the test above means
// something. Of the three texts only the first counts as translated, and the other two must come
// back in the order given.
TEST(Translations, TheCheckFindsAnUntranslatedText)
{
    const QList<Key> sources{{"Translate", "%1 successfully installed"}, {"Translate", "%1 successfully uninstalled"},
                             {"Translate", "%1 successfully scheduled for installation"}};
    EXPECT_EQ(missingTranslations(sources, portaltest::testdata("incomplete_fr.ts")),
              (QStringList{"Translate: %1 successfully uninstalled", "Translate: %1 successfully scheduled for installation"}));
}

// The title and the error must go in together, in one step. If they were filled in one after the
// other, the title "50%2 off" would bring in a marker of its own and the second step would turn it
// into "50boom off".
TEST(Translations, ParameterisedMessages)
{
    const TranslateFr fr;
    const TranslateDe de;
    const TranslateEn en;
    EXPECT_EQ(fr.appInstallationFailedWithError("Foo", "boom"),
              QString::fromUtf8("L'installation de Foo a échoué: boom. Veuillez réessayer ou contacter votre administrateur"));
    EXPECT_EQ(de.appUninstallationFailedWithError("Foo", "boom"),
              QString::fromUtf8(" Deinstallation von Foo fehlgeschlagen: boom. Bitte versuchen Sie es zu einem späteren "
                                "Zeipunkt oder kontaktieren Sie ihren Administrator"));
    EXPECT_EQ(de.appInstallationFailedWithError("Foo", "boom"),
              QString::fromUtf8("Foo Installation ist fehlgeschlagen mit folgendem Fehler: boom. Bitte versuchen Sie es zu "
                                "einem späteren Zeipunkt oder kontaktieren Sie ihren Administrator"));
    EXPECT_EQ(en.appInstallationFailedWithError("Foo", "boom"),
              "Installation of Foo failed: boom. Please try again later or contact your Administrator");
    EXPECT_EQ(en.appInstallationSuccessful("Foo"), "Foo successfully installed");
    EXPECT_EQ(de.appInstallationSuccessful("Foo"), "Foo wurde erfolgreich installiert");
    EXPECT_EQ(fr.appUpdateInstallationSuccessful("Foo"), QString::fromUtf8("La mise à jour de Foo a été programmée"));
    EXPECT_EQ(de.appUpdateInstallationSuccessful("Foo"), QString::fromUtf8("Foo wurde erfolgreich für die Installation geplant"));
    EXPECT_EQ(fr.appUninstallationSuccessful("Foo"), QString::fromUtf8("Foo a été désinstallé"));
    EXPECT_EQ(de.appUninstallationSuccessful("Foo"), "Foo erfolgreich deinstalliert");
    EXPECT_EQ(en.appUninstallationFailedWithError("Foo", "boom"),
              "Uninstallation of Foo failed: boom. Please try again later or contact your Administrator");
    // A title with a marker in it is shown as it is.
    EXPECT_EQ(en.appInstallationFailedWithError("50%2 off", "boom"),
              "Installation of 50%2 off failed: boom. Please try again later or contact your Administrator");
}

TEST(Translations, ScreensPickTheirOwnTexts)
{
    // choose takes the texts in the order English, German, French. All three are plain strings, so
    // the compiler would not notice two swapped arguments; these checks do.
    EXPECT_EQ(TranslateFr().choose("Install", "Installieren", "Installer"), "Installer");
    EXPECT_EQ(TranslateEn().choose("Install", "Installieren", "Installer"), "Install");
    EXPECT_EQ(TranslateDe().choose("Install", "Installieren", "Installer"), "Installieren");
}

TEST(Translations, DelegateByLanguageCode)
{
    struct Row {
        const char* locale;
        bool supported;
        const char* loaded;
    };
    // Support depends on the language, with or without a region: "de" and "de_AT" both load
    // German.
    for (const Row& row : {Row{"fr_CH", true, "fr"}, Row{"de_AT", true, "de"}, Row{"en_GB", true, "en"},
                           Row{"it_IT", false, "en"}, Row{"de", true, "de"}}) {
        const QLocale locale(row.locale);
        EXPECT_EQ(TranslateDelegate::isSupported(locale), row.supported) << row.locale;
        // Only supported locales are loaded, so the loaded value of the it_IT row is not compared.
        if (row.supported) {
            EXPECT_EQ(TranslateDelegate::load(locale)->localeName(), row.loaded) << row.locale;
        }
    }
    // The order is part of the check: the codes must come sorted alphabetically.
    EXPECT_EQ(TranslateDelegate::supportedLanguages(), (QStringList{"de", "en", "fr"}));
    EXPECT_FALSE(TranslateDelegate::shouldReload());
}

} // namespace
