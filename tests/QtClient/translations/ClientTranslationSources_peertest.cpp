// The Linguist sources of the daemon's translations against the code: lupdate extracts every
// translated text of core, model, admin and the daemon, and each of the twelve languages must
// translate each one (no unfinished message, none left over from texts the code dropped),
// keeping its placeholders and the spaces at its ends, where texts are joined.
#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <tuple>

namespace {

// Compares the texts lupdate extracts from the source tree with the Linguist file of each language
// and sorts the differences by kind. codeTexts() has lupdate write a fresh file and reads it with
// readTs(), which also loads the language files, so both sides have keys built the same way.
// check() walks the code's keys for missing translations, then the file's entries for leftovers
// and altered texts. The first test wants all four lists empty for each language; the second runs
// the same check on a file with known faults, to show that an empty list means something.
const QStringList kLanguages{"de", "es", "fr", "ja", "ko", "nl", "sv", "th", "tl", "tr", "zh_CN", "zh_TW"};

using Key = std::tuple<QString, QString, QString>;   // context, source text, disambiguation

// Gives the form the fault test compares against, such as QObject: "B" (bytes); without a
// disambiguation the brackets are left out.
QString describe(const Key& key)
{
    const QString comment = std::get<2>(key);
    return std::get<0>(key) + ": \"" + std::get<1>(key) + "\"" + (comment.isEmpty() ? QString() : " (" + comment + ")");
}

// Every message of a Linguist file with its translation; an unfinished, vanished or obsolete
// entry reads as untranslated (empty).
QMap<Key, QString> readTs(const QString& path)
{
    QMap<Key, QString> out;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QString comment;
    while (!xml.atEnd()) {
        xml.readNext();
        // The comment element is optional, so a message without one would otherwise inherit the
        // disambiguation of the message before it. The context stays, since one name covers all
        // messages that follow it.
        if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            source.clear();
            comment.clear();
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("comment")) {
            comment = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // A translation with any type attribute counts as not finished, whatever text it
            // holds.
            const bool finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            // Only plain text is expected here: a child element raises a reader error, which ends
            // the loop and fails the check after it.
            const QString text = xml.readElementText();
            // The translation element follows source and comment in a message, so the key is
            // complete by now. A repeated key replaces the earlier entry.
            out.insert({context, source, comment}, finished ? text : QString());
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

QString tsFile(const QString& language)
{
    return QStringLiteral(HX_SOURCE_ROOT "/QtClient/translations/client_%1.ts").arg(language);
}

// The texts the code hands to the translator, as lupdate finds them.
QList<Key> codeTexts()
{
    const QString root = QStringLiteral(HX_SOURCE_ROOT);
    const QString ts = hxtest::tempPath("extracted.ts");
    QByteArray err;
    const int code = hxtest::runProgram(QStringLiteral(HX_LUPDATE),
                                        {"-silent", "-recursive", "-locations", "none", root + "/core", root + "/model",
                                         root + "/admin", root + "/QtClient", "-ts", ts},
                                        nullptr, &err);
    EXPECT_EQ(code, 0) << err.toStdString();
    // Only the keys matter: lupdate marks new messages as unfinished, so their values read as
    // empty.
    return readTs(ts).keys();
}

struct Findings {
    QStringList untranslated;
    QStringList leftOver;
    QStringList changedMarkers;
    QStringList changedEnds;
};

// Sorted, so a translation may reorder its placeholders but not drop, add or renumber one:
// "Downloading: %1%" gives %1 alone, and the final percent sign is no marker.
QStringList markers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out.append(it.next().captured());
    out.sort();
    return out;
}

// The white space before and after the text, which joined fragments rely on.
std::pair<QString, QString> edgeSpaces(const QString& text)
{
    // The middle part is lazy, so the last group gets all the trailing space; " (%1.%2)" gives one
    // space and nothing. A text of white space only falls wholly into the first group. The dot
    // must match newlines for texts of several lines.
    static const QRegularExpression edges(QStringLiteral("^(\\s*).*?(\\s*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = edges.match(text);
    return {match.captured(1), match.captured(2)};
}

Findings check(const QList<Key>& code, const QString& tsPath)
{
    const QMap<Key, QString> translations = readTs(tsPath);
    Findings out;
    for (const Key& key : code) {
        // value() is empty for an absent key too, so a missing message and an unfinished one are
        // reported alike.
        if (translations.value(key).isEmpty())
            out.untranslated.append(describe(key));
    }
    for (auto it = translations.cbegin(); it != translations.cend(); ++it) {
        const Key& key = it.key();
        if (!code.contains(key))
            out.leftOver.append(describe(key));
        const QString& source = std::get<1>(key);
        const QString& text = it.value();
        // An empty text has no markers or ends to compare; if the code uses it, the loop above has
        // reported it already.
        if (text.isEmpty())
            continue;
        if (markers(source) != markers(text))
            out.changedMarkers.append(describe(key) + " -> \"" + text + "\"");
        if (edgeSpaces(source) != edgeSpaces(text))
            out.changedEnds.append(describe(key) + " -> \"" + text + "\"");
    }
    return out;
}

} // namespace

TEST(ClientTranslationSources, EveryLanguageTranslatesEveryTextOfTheCode)
{
    const QList<Key> code = codeTexts();
    // lupdate did reach the foundations, the model and the administration texts.
    ASSERT_TRUE(code.contains(Key{"QObject", "Idle", ""}));
    ASSERT_TRUE(code.contains(Key{"HXIFieldChoice", "true", ""}));
    ASSERT_TRUE(code.contains(Key{"QObject", "WARNING: Body can contain the text '%1'.", ""}));
    for (const QString& language : kLanguages) {
        // Expectations rather than assertions follow, so one run reports the faults of all
        // languages.
        const Findings found = check(code, tsFile(language));
        EXPECT_TRUE(found.untranslated.isEmpty())
            << language.toStdString() << " does not translate:\n" << found.untranslated.join('\n').toStdString();
        EXPECT_TRUE(found.leftOver.isEmpty())
            << language.toStdString() << " holds texts the code no longer has:\n" << found.leftOver.join('\n').toStdString();
        EXPECT_TRUE(found.changedMarkers.isEmpty())
            << language.toStdString() << " changes placeholders:\n" << found.changedMarkers.join('\n').toStdString();
        EXPECT_TRUE(found.changedEnds.isEmpty())
            << language.toStdString() << " changes the spaces at the ends:\n" << found.changedEnds.join('\n').toStdString();
    }
}

TEST(ClientTranslationSources, TheCheckFindsEachFault)
{
    const QList<Key> code{{"QObject", "Idle", ""},
                          {"QObject", "Downloading: %1%", ""},
                          {"QObject", " (%1.%2)", ""},
                          {"QObject", "B", "bytes"},
                          {"QObject", "Deleted", ""}};
    const Findings found = check(code, hxtest::testDataPath("QtClient/translations/testdata/faulty_de.ts"));
    // This list follows the order of the code's texts, the other three the sorted order of the
    // file's keys.
    EXPECT_EQ(found.untranslated, (QStringList{"QObject: \"Idle\"", "QObject: \"B\" (bytes)", "QObject: \"Deleted\""}));
    // The disambiguation is part of the key: "B" (bits) is no translation of "B" (bytes), so one
    // mix-up shows up in both lists.
    EXPECT_EQ(found.leftOver, (QStringList{"QObject: \"B\" (bits)", "QObject: \"Waiting for dravik...\""}));
    EXPECT_EQ(found.changedMarkers, (QStringList{"QObject: \"Downloading: %1%\" -> \"Herunterladen: %2%\""}));
    EXPECT_EQ(found.changedEnds, (QStringList{"QObject: \" (%1.%2)\" -> \"(%1.%2)\""}));
}
