/*
 * Pins down the text conversions by example: UTF-16 bytes, reversible scrambling, word casing,
 * line endings, splitting of command lines and mode strings. Most of them are plain functions from
 * input to output, checked by tables or by a round trip. The scrambler key is the exception: it is
 * shared by the whole process, so a test that changes it must put the default back before it ends.
 */
#include "core/foundation/TextHelpers.h"

#include "core/foundation/Constants.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

TEST(TextHelpers, Utf16BigEndian)
{
    EXPECT_EQ(toUTF16BE(QString()), QByteArray());
    // The length is given because the first byte is zero and would end a plain literal.
    EXPECT_EQ(toUTF16BE(QStringLiteral("A")), QByteArray("\x00\x41", 2));
    const QString text = QStringLiteral("A\u00E9\u65E5\U0001F600");
    const QByteArray bytes = toUTF16BE(text);
    // QString counts UTF-16 units, not characters. The last character needs a surrogate pair, so
    // the text has 5 units and gives 10 bytes.
    ASSERT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(bytes.left(4), QByteArray("\x00\x41\x00\xE9", 4));
    // The units are handed over as they lie in a record: big-endian pairs in memory.
    EXPECT_EQ(fromUTF16BE(reinterpret_cast<const char16_t*>(bytes.constData()), int(text.size())), text);
    // The count is in 16-bit units, not bytes, so 1 yields the whole letter A.
    EXPECT_EQ(fromUTF16BE(reinterpret_cast<const char16_t*>(bytes.constData()), 1), QStringLiteral("A"));
    EXPECT_EQ(fromUTF16BE(reinterpret_cast<const char16_t*>(bytes.constData()), 0), QString());
    // A negative count is treated like zero; it does not mean "up to the terminator".
    EXPECT_EQ(fromUTF16BE(reinterpret_cast<const char16_t*>(bytes.constData()), -3), QString());
}

TEST(TextHelpers, ScramblerKeyIsThirtyOneLowercaseLetters)
{
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{31}$")).match(hxmorph::RAND_STR).hasMatch());
    EXPECT_EQ(hxmorph::scramblerKey(), hxmorph::RAND_STR);
}

TEST(TextHelpers, ScramblingUsesTheKeyCyclically)
{
    // 40 letters are more than the 31 of the key, so the key starts over: index 31 uses key letter
    // 0, index 39 uses letter 8.
    const QString text(40, u'a');
    const QString scrambled = morphToEncryptedText(text);
    // One more than the input, for the marker 0x00FF at the end.
    ASSERT_EQ(scrambled.size(), 41);
    EXPECT_EQ(scrambled.back(), QChar(0x00FF));
    const QString key = hxmorph::RAND_STR;
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(scrambled[i].unicode(), char16_t(u'a' ^ key[i % 31].unicode())) << i;
    // The marker shows that the text is already scrambled, so a second call leaves it as it is and
    // one call to morphToClearText is enough.
    EXPECT_EQ(morphToEncryptedText(scrambled), scrambled);
    EXPECT_EQ(morphToClearText(scrambled), text);
}

TEST(TextHelpers, ScramblingRoundTripsAndLeavesPlainTextAlone)
{
    // The second text has accented letters and a surrogate pair, as the XOR works on single UTF-16
    // units and must bring back each half.
    const QString texts[] = {QStringLiteral("secret"), QStringLiteral("p\u00E4ss w\u00F6rd \U0001F511"), QStringLiteral("x")};
    for (const QString& text : texts) {
        const QString scrambled = morphToEncryptedText(text);
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(morphToClearText(scrambled), text);
    }
    EXPECT_EQ(morphToEncryptedText(QString()), QString());
    // Without the marker the text is taken as clear and returned unchanged.
    EXPECT_EQ(morphToClearText(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(morphToClearText(QString(QChar(0x00FF))), QString());
    // A text ending in the marker counts as scrambled already.
    const QString marked = QStringLiteral("abc\u00FF");
    EXPECT_EQ(morphToEncryptedText(marked), marked);
}

TEST(TextHelpers, ConfiguredScramblerKeyReplacesTheDefault)
{
    // Made before the key changes, so that clearing it at the end proves the default key is back
    // in force.
    const QString withDefault = morphToEncryptedText(QStringLiteral("secret"));
    hxmorph::setScramblerKey(QStringLiteral("abc"));
    const QString withOther = morphToEncryptedText(QStringLiteral("secret"));
    EXPECT_NE(withOther, withDefault);
    // Index 3 of "secret" is r, and 3 % 3 = 0, so the three-letter key is at its first letter
    // again.
    EXPECT_EQ(withOther[3].unicode(), char16_t(u'r' ^ u'a'));
    EXPECT_EQ(morphToClearText(withOther), QStringLiteral("secret"));
    // An empty key selects the default. Without this call, later tests in the same process would
    // scramble with "abc".
    hxmorph::setScramblerKey(QString());
    EXPECT_EQ(hxmorph::scramblerKey(), hxmorph::RAND_STR);
    EXPECT_EQ(morphToClearText(withDefault), QStringLiteral("secret"));
}

TEST(TextHelpers, WordCasing)
{
    struct Row {
        QString text;
        QString lower;
        QString upper;
    };
    // Both functions trim the ends and shrink runs of blanks to one, but touch just the first
    // letter of each word: "mIxEd" becomes "MIxEd". An underscore does not start a new word.
    const Row rows[] = {
        {"First   Second", "first second", "First Second"},
        {"  leading and trailing  ", "leading and trailing", "Leading And Trailing"},
        {"fileset_id Name", "fileset_id name", "Fileset_id Name"},
        {"\u00C9t\u00E9 \u00E9t\u00E9", "\u00E9t\u00E9 \u00E9t\u00E9", "\u00C9t\u00E9 \u00C9t\u00E9"},
        {"", "", ""},
        {"   ", "", ""},
        {"mIxEd", "mIxEd", "MIxEd"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(removeCaps(row.text), row.lower) << row.text.toStdString();
        EXPECT_EQ(addCaps(row.text), row.upper) << row.text.toStdString();
    }
    // Here blanks are not merged or trimmed: each one becomes its own underscore.
    EXPECT_EQ(spacesToUnderscores(QStringLiteral(" a b  c")), QStringLiteral("_a_b__c"));
}

TEST(TextHelpers, LineEndings)
{
    // Holds one CR LF, two bare LF and a lone CR. Both checks fail on it, because each wants all
    // line feeds to be of its own kind.
    QString mixed = QStringLiteral("a\r\nb\nc\rd\n");
    EXPECT_FALSE(hasWindowsLineEndings(mixed));
    EXPECT_FALSE(hasUnixLineEndings(mixed));
    QString windows = mixed;
    convertLineEndingsToWindows(windows);
    // The CR LF already there is not doubled, and the lone CR is left alone since it does not
    // count as a line ending.
    EXPECT_EQ(windows, QStringLiteral("a\r\nb\r\nc\rd\r\n"));
    EXPECT_TRUE(hasWindowsLineEndings(windows));
    EXPECT_FALSE(hasUnixLineEndings(windows));
    QString unix = mixed;
    convertLineEndingsToUnix(unix);
    EXPECT_EQ(unix, QStringLiteral("a\nb\nc\rd\n"));
    EXPECT_TRUE(hasUnixLineEndings(unix));
    EXPECT_FALSE(hasWindowsLineEndings(QStringLiteral("no endings")));
    EXPECT_FALSE(hasUnixLineEndings(QStringLiteral("no endings")));

    QString placeholder = QStringLiteral("x___HX_REPLACE_CHAR____y");
    convertLineEndingsToUnix(placeholder);
    EXPECT_EQ(placeholder, QStringLiteral("x\ny"));

    QString output = QStringLiteral("line\r\n");
    removeLastLineEnding(output);
    // Removes just the final LF and leaves the CR. The second call then finds no LF at the end and
    // changes nothing.
    EXPECT_EQ(output, QStringLiteral("line\r"));
    removeLastLineEnding(output);
    EXPECT_EQ(output, QStringLiteral("line\r"));
}

TEST(TextHelpers, ParseParametersTable)
{
    struct Row {
        const char* name;
        QString line;
        BackslashFilterAction action;
        QList<QString> expected;
    };
    // Quotes stay in the results and only stop blanks from splitting. When escaping, a backslash
    // is dropped and the next character is taken literally, so an escaped quote does not close the
    // quoted part. KeepBackslashes leaves paths whole, but an unquoted blank still splits them.
    const Row rows[] = {
        {"plain and quoted", R"(one two "three four")", EscapeWithBackslash, {"one", "two", R"("three four")"}},
        {"quote glued to text", R"(--dir="a b" x)", EscapeWithBackslash, {R"(--dir="a b")", "x"}},
        {"empty quotes", R"(a "" b)", EscapeWithBackslash, {"a", R"("")", "b"}},
        {"unclosed quote", R"(a "b c)", EscapeWithBackslash, {"a", R"("b c)"}},
        {"escaped blank joins", R"(a\ b c)", EscapeWithBackslash, {"a b", "c"}},
        {"escaped quote keeps flag", R"("a \" b")", EscapeWithBackslash, {R"("a " b")"}},
        {"trailing backslash dropped", "a b\\", EscapeWithBackslash, {"a", "b"}},
        {"windows path kept", R"(/D=C:\Program Files\X /S)", KeepBackslashes, {R"(/D=C:\Program)", R"(Files\X)", "/S"}},
        {"windows path quoted", R"("C:\a b\c.exe" /q)", KeepBackslashes, {R"("C:\a b\c.exe")", "/q"}},
        {"white space kinds", "a\tb\nc\u00A0d  ", EscapeWithBackslash, {"a", "b", "c", "d"}},
        {"empty", "", EscapeWithBackslash, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseParameters(row.line, row.action), row.expected) << row.name;
    }
}

TEST(TextHelpers, NameValuePair)
{
    // The cut is at the first equals sign, so later ones stay in the value; a text without one
    // comes back whole.
    EXPECT_EQ(stripNameFromNameValuePair(QStringLiteral("a=b=c")), QStringLiteral("b=c"));
    EXPECT_EQ(stripNameFromNameValuePair(QStringLiteral("novalue")), QStringLiteral("novalue"));
    EXPECT_EQ(stripNameFromNameValuePair(QStringLiteral("key=")), QString(""));
}

TEST(TextHelpers, UnixModeTable)
{
    // A special bit takes the place of the execute letter, and is a capital when execute is not
    // set: 02740 has group r--, shown as r-S. Bits above the lowest twelve, as in 0100644, are
    // ignored.
    const std::pair<unsigned short, const char*> rows[] = {
        {0755, "rwxr-xr-x"}, {04755, "rwsr-xr-x"}, {04644, "rwSr--r--"}, {01777, "rwxrwxrwt"},
        {01776, "rwxrwxrwT"}, {02750, "rwxr-s---"}, {02740, "rwxr-S---"}, {0, "---------"},
        {0177777, "rwsrwsrwt"}, {0100644, "rw-r--r--"},
    };
    for (const auto& [mode, text] : rows)
        EXPECT_EQ(convertUnixModeToString(mode), QString::fromLatin1(text)) << std::oct << mode;
}
