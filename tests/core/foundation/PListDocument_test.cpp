/*
 * Pins down what PListDocument writes, how it saves, and what it reads from XML and binary input,
 * sound or broken. Written output is mostly compared byte for byte, often after a fixed header and
 * footer are taken off. Input is built in memory, XML as text and the binary form object by object
 * through BinaryPListBuilder, whose add calls return the object numbers that later references use.
 * Refused input yields an empty map, so several tests place an accepted neighbour beside the
 * refused case to show where the limit lies.
 */
#include "core/foundation/PListDocument.h"

#include "core/foundation/Logger.h"
#include "support/BinaryPListBuilder.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>

#include <functional>

#include <sys/stat.h>

using hxtest::BinaryPListBuilder;

namespace {

// The compact form has no break between declaration, document type and root tag, yet the footer
// ends in one. bodyOf() matches both exactly, so a change to the header the writer produces has to
// be made here too, or the tests that go through it fail together.
const QByteArray kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
    "<plist version=\"1.0\">";
const QByteArray kFooter = "</plist>\n";

QByteArray plist(const QByteArray& body)
{
    return kHeader + body + kFooter;
}

// The body between the plist tags of a compact document.
QByteArray bodyOf(const QByteArray& document)
{
    if (!document.startsWith(kHeader) || !document.endsWith(kFooter))
        return "<not a compact document: " + document + ">";
    return document.mid(kHeader.size(), document.size() - kHeader.size() - kFooter.size());
}

QByteArray compactBody(const QVariantMap& map)
{
    return bodyOf(PListDocument(map).toData(false));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// ---- Writing -------------------------------------------------------------------------

TEST(PListDocumentWrite, CompactExampleIsReproducedByteForByte)
{
    QVariantMap map;
    map["Blob"] = QByteArray("\x01\x02", 2);
    map["Empty"] = QVariantMap();
    map["List"] = QVariantList{QStringLiteral("x")};
    map["Name"] = QStringLiteral("A&B");
    map["On"] = true;
    map["Port"] = 20015;
    EXPECT_EQ(PListDocument(map).toData(false),
              plist("<dict><key>Blob</key><data>AQI=</data><key>Empty</key><dict/><key>List</key><array>"
                    "<string>x</string></array><key>Name</key><string>A&amp;B</string><key>On</key><true/>"
                    "<key>Port</key><integer>20015</integer></dict>"));
}

TEST(PListDocumentWrite, EmptyDocumentIsAnEmptyDict)
{
    EXPECT_EQ(PListDocument().toData(false), plist("<dict/>"));
}

TEST(PListDocumentWrite, ValueKindsTable)
{
    // Two rows below lead to the same text: the first date loses its 250 ms, because dates are
    // written in whole seconds, and the second moves from 14:30 at +02:00 to 12:30 UTC.
    const QDateTime utc(QDate(2024, 5, 1), QTime(12, 30, 0, 250), QTimeZone::utc());
    const QDateTime plusTwo(QDate(2024, 5, 1), QTime(14, 30, 0), QTimeZone(2 * 3600));
    struct Row {
        const char* name;
        QVariant value;
        QByteArray element;
    };
    // Points easy to miss in the rows: the smallest long long is spelled as a subtraction because
    // 9223372036854775808 is no signed literal; a float is written with the shortest digits that
    // suffice for a float, so 0.1f gives 0.1 and not 0.10000000149; an invalid date and empty
    // bytes keep an element pair with nothing inside, while an empty list closes in one tag;
    // single quotes are left as they are and double quotes are escaped.
    const Row rows[] = {
        {"false", false, "<false/>"},
        {"negative int", -5, "<integer>-5</integer>"},
        {"uint", 4294967295u, "<integer>4294967295</integer>"},
        {"long long", qlonglong(-9223372036854775807LL - 1), "<integer>-9223372036854775808</integer>"},
        {"unsigned long long", qulonglong(18446744073709551615ULL), "<integer>18446744073709551615</integer>"},
        {"double", 1.5, "<real>1.5</real>"},
        {"whole double", 100.0, "<real>100</real>"},
        {"large double", 1e21, "<real>1e+21</real>"},
        {"float shortest", 0.1f, "<real>0.1</real>"},
        {"two decimals", QVariant::fromValue(TwoDecimalDouble(7)), "<real>7.00</real>"},
        {"two decimals negative", QVariant::fromValue(TwoDecimalDouble(-0.5)), "<real>-0.50</real>"},
        {"two decimals pi", QVariant::fromValue(TwoDecimalDouble(3.14159)), "<real>3.14</real>"},
        {"date utc drops fraction", utc, "<date>2024-05-01T12:30:00Z</date>"},
        {"date with offset", plusTwo, "<date>2024-05-01T12:30:00Z</date>"},
        {"invalid date", QDateTime(), "<date></date>"},
        {"bytes", QByteArray("hello world, this is longer than one base64 line of seventy-six characters!!"),
         "<data>aGVsbG8gd29ybGQsIHRoaXMgaXMgbG9uZ2VyIHRoYW4gb25lIGJhc2U2NCBsaW5lIG9mIHNldmVudHktc2l4IGNoYXJhY3RlcnMhIQ==</data>"},
        {"empty bytes", QByteArray(""), "<data></data>"},
        {"string list", QStringList{"a", "b"}, "<array><string>a</string><string>b</string></array>"},
        {"empty list", QVariantList(), "<array/>"},
        {"escaping", QStringLiteral("<a href=\"x\">'&'</a>"),
         "<string>&lt;a href=&quot;x&quot;&gt;'&amp;'&lt;/a&gt;</string>"},
        {"unicode", QStringLiteral("Gr\u00FC\u00DFe \u65E5\u672C \U0001F600"),
         "<string>Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80</string>"},
        {"nested", QVariantMap{{"b", QVariantList{1, QVariantMap{}}}},
         "<dict><key>b</key><array><integer>1</integer><dict/></array></dict>"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(compactBody({{"k", row.value}}), "<dict><key>k</key>" + row.element + "</dict>") << row.name;
    }
}

TEST(PListDocumentWrite, TwoDecimalDoubleTravelsInVariants)
{
    EXPECT_TRUE(QMetaType::fromName("TwoDecimalDouble").isValid());
    const QByteArray body = compactBody({{"r", QVariant::fromValue(TwoDecimalDouble(0.125))}});
    EXPECT_TRUE(body == "<dict><key>r</key><real>0.13</real></dict>" || body == "<dict><key>r</key><real>0.12</real></dict>")
        << body.toStdString();
    // Read back it is a plain double.
    EXPECT_EQ(PListDocument(PListDocument(QVariantMap{{"r", QVariant::fromValue(TwoDecimalDouble(2))}}).toData(false))
                  .value("r"),
              QVariant(2.0));
}

TEST(PListDocumentWrite, LocalDateIsWrittenInUtc)
{
    const QDate day(2024, 1, 15);
    // The expected text is computed because it depends on the machine's time zone: in a zone two
    // hours ahead of UTC, 15 January starts at 2024-01-14T22:00:00Z. startOfDay() also copes with
    // zones whose clock change skips midnight.
    const QDateTime midnight = day.startOfDay(Qt::LocalTime).toUTC();
    const QByteArray expected = "<date>" + midnight.toString("yyyy-MM-dd'T'HH:mm:ss'Z'").toLatin1() + "</date>";
    EXPECT_EQ(compactBody({{"d", day}}), "<dict><key>d</key>" + expected + "</dict>");
}

TEST(PListDocumentWrite, KeysSortByUtf16CodeUnits)
{
    EXPECT_EQ(compactBody({{"a", 1}, {"B", 2}, {"_", 3}}),
              "<dict><key>B</key><integer>2</integer><key>_</key><integer>3</integer>"
              "<key>a</key><integer>1</integer></dict>");
}

TEST(PListDocumentWrite, UnwritableValuesAreSkippedWithFatalLine)
{
    dlog_init(QString(), DEBUG, true, "test");
    testing::internal::CaptureStdout();
    QVariantMap map{{"u", QUrl("http://x")}, {"n", QVariant()}, {"s", "kept"},
                    {"l", QVariantList{QUrl("http://y"), 1}}};
    const QByteArray body = compactBody(map);
    const std::string log = testing::internal::GetCapturedStdout();
    // In the list the unwritable item is dropped and not replaced, so the 1 moves from index 1 to
    // index 0. The log names a key only for dictionary entries; the list item gets the general
    // line.
    EXPECT_EQ(body, "<dict><key>l</key><array><integer>1</integer></array><key>s</key><string>kept</string></dict>");
    EXPECT_NE(log.find("Plist key u skipped, a QUrl value cannot be written to a plist"), std::string::npos) << log;
    EXPECT_NE(log.find("Plist key n skipped, a null value cannot be written to a plist"), std::string::npos) << log;
    EXPECT_NE(log.find("Plist value skipped, a QUrl value cannot be written to a plist"), std::string::npos) << log;
}

TEST(PListDocumentWrite, ControlCharactersAreLeftOutUnlessTheDocumentKeepsThem)
{
    const QString text = QStringLiteral("a\u0001b\tc");
    EXPECT_EQ(compactBody({{QStringLiteral("k\u0002"), text}}), "<dict><key>k</key><string>ab\tc</string></dict>");

    const QString path = hxtest::tempPath("kept.plist");
    ASSERT_TRUE(writeFile(path, plist("<dict><key>s</key><string>x</string></dict>")));
    PListDocument fromFile = PListDocument::fromPath(path, false);
    ASSERT_TRUE(fromFile.keepsControlCharacters());
    fromFile.insert(QStringLiteral("k\u0002"), text);
    fromFile.insert(QStringLiteral("e"), QStringLiteral("<\u0001&"));
    // In a document that keeps control characters the value holds on to U+0001, but the key still
    // loses its U+0002. Escaping works on both sides of a kept character: the angle bracket and
    // the ampersand come out as entities with the raw byte between them.
    EXPECT_EQ(bodyOf(fromFile.toData(false)),
              "<dict><key>e</key><string>&lt;\x01&amp;</string><key>k</key><string>a\x01" "b\tc</string>"
              "<key>s</key><string>x</string></dict>");
    // Copies keep the flag; merging does not change it.
    PListDocument copy = fromFile;
    EXPECT_TRUE(copy.keepsControlCharacters());
    PListDocument fromBytes(QByteArray{});
    // merge() takes over the entries as they are, so the key still has its U+0002 in memory;
    // whether a control character is left out is decided only at writing.
    fromBytes.merge(fromFile);
    EXPECT_FALSE(fromBytes.keepsControlCharacters());
    EXPECT_EQ(fromBytes.value(QStringLiteral("k\u0002")).toString(), text);
}

// A binary property list or the server can hand over text that XML cannot carry at all
// (U+FFFE, U+FFFF, half a surrogate pair); written out, it made the saved file unreadable.
TEST(PListDocumentWrite, CharactersNoXmlReaderAcceptsAreLeftOutSoTheFileReadsBack)
{
    QString text = QStringLiteral("a");
    text += QChar(0xFFFF);
    text += QChar(0xD800); // a high surrogate without its pair
    text += QStringLiteral("b😀");
    text += QChar(0xDC00); // a low surrogate alone at the end
    const QString expected = QStringLiteral("ab😀");
    QString key = QStringLiteral("k");
    key += QChar(0xFFFE);

    const QString path = hxtest::tempPath("unwritable.plist");
    ASSERT_TRUE(writeFile(path, plist("<dict><key>s</key><string>x</string></dict>")));
    for (bool keeps : {false, true}) {
        SCOPED_TRACE(keeps ? "document keeps control characters" : "plain document");
        PListDocument document = keeps ? PListDocument::fromPath(path, false) : PListDocument(QVariantMap{});
        ASSERT_EQ(document.keepsControlCharacters(), keeps);
        // U+0001 is added only for the keeping document: it is written out, and reading with the
        // skip flag turns it into a question mark, so k reads back as the expected text with a
        // question mark after it. U+FFFF and the lone surrogate halves are removed even there, as
        // the flag does not cover them.
        document.insert(key, text + (keeps ? QStringLiteral("\u0001") : QString()));
        document.insert(QStringLiteral("list"), QVariantList{text, 1});
        const QString saved = hxtest::tempPath(keeps ? "kept-out.plist" : "plain-out.plist");
        ASSERT_TRUE(document.save(saved, true));

        const PListDocument back = PListDocument::fromPath(saved, true);
        EXPECT_EQ(back.size(), document.size());
        EXPECT_EQ(back.value(QStringLiteral("k")).toString(), expected + (keeps ? QStringLiteral("?") : QString()));
        EXPECT_EQ(back.value(QStringLiteral("list")).toList(), (QVariantList{expected, 1}));
    }
}

TEST(PListDocumentWrite, FormattedFormIndentsFourSpaces)
{
    const QByteArray data = PListDocument(QVariantMap{{"a", QVariantList{1}}, {"b", QVariantMap{}}}).toData(true);
    EXPECT_EQ(data,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "    <dict>\n"
              "        <key>a</key>\n"
              "        <array>\n"
              "            <integer>1</integer>\n"
              "        </array>\n"
              "        <key>b</key>\n"
              "        <dict/>\n"
              "    </dict>\n"
              "</plist>\n");
}

TEST(PListDocumentWrite, RoundTripKeepsEveryKind)
{
    QVariantMap map{{"b", QByteArray("\x00\xFF", 2)},
                    {"d", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), QTimeZone::utc())},
                    {"i", qlonglong(-42)},
                    {"l", QVariantList{QStringLiteral("x"), true, qlonglong(3)}},
                    {"m", QVariantMap{{"inner", QStringLiteral(" spaced ")}}},
                    {"r", 2.5},
                    {"s", QStringLiteral("line\nbreak &<>")},
                    {"t", true}};
    const PListDocument back(PListDocument(map).toData(false));
    EXPECT_EQ(back.map(), map);
    EXPECT_EQ(PListDocument(PListDocument(map).toData(true)).map(), map);
}

TEST(PListDocumentWrite, CarriageReturnLineFeedReadsBackAsLineFeed)
{
    // An XML parser has to turn CR LF into a single LF, and the writer puts the CR out raw instead
    // of as a character reference, so the CR does not survive a round trip.
    const QByteArray data = PListDocument(QVariantMap{{"s", QStringLiteral("a\r\nb")}}).toData(false);
    EXPECT_TRUE(data.contains("<string>a\r\nb</string>"));
    EXPECT_EQ(PListDocument(data).value("s").toString(), QStringLiteral("a\nb"));
}

TEST(PListDocumentWrite, SerializeSingleValue)
{
    EXPECT_EQ(PListDocument::serializeToXML(QVariantMap{{"a", 1}}), "<dict><key>a</key><integer>1</integer></dict>");
    EXPECT_EQ(PListDocument::serializeToXML(QStringLiteral("a\u0001")), "<string>a</string>");
    EXPECT_EQ(PListDocument::serializeToXML(QVariantList{}), "<array/>");
    EXPECT_EQ(PListDocument::serializeToXML(QUrl("http://x")), "");
}

// ---- Saving --------------------------------------------------------------------------

TEST(PListDocumentSave, ReplacesContentAndKeepsMode)
{
    const QString path = hxtest::tempPath("doc.plist");
    PListDocument big;
    // 20000 characters of values go in first, so a save that wrote the second, tiny document over
    // the old bytes without replacing them all would leave a tail for the comparison below to
    // catch.
    for (int i = 0; i < 200; ++i)
        big.insert(QString::number(i), QString(100, 'x'));
    ASSERT_TRUE(big.save(path, true));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);

    // The second save has to keep 0600: a freshly created replacement file would come with a mode
    // of its own and could open a private document to others.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const PListDocument small(QVariantMap{{"a", 1}});
    ASSERT_TRUE(small.save(path, false));
    EXPECT_EQ(readFile(path), small.toData(false));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // Nothing of the temporary file is left beside the document.
    EXPECT_EQ(QDir(hxtest::tempRoot()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.plist"});
}

TEST(PListDocumentSave, FailsForAnUnwritableFolder)
{
    EXPECT_FALSE(PListDocument().save(hxtest::tempPath("missing/folder/doc.plist"), false));
}

TEST(PListDocumentSave, WritesThroughASymbolicLink)
{
    const QString target = hxtest::tempPath("target.plist");
    const QString link = hxtest::tempPath("link.plist");
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(PListDocument(QVariantMap{{"a", 1}}).save(link, false));
    // Renaming a new file onto the link's path would turn the link into a regular file and leave
    // the target with its old content, so both the link and the target are looked at.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(PListDocument::fromPath(target, false).value("a").toLongLong(), 1);
}

TEST(PListDocumentSave, WritesThroughADanglingLink)
{
    // A link whose target does not exist yet: the document lands at the target, the link stays.
    const QString link = hxtest::tempPath("link.plist");
    // The link holds a relative name, which counts from the folder of the link and not from the
    // working directory, so the document must appear beside the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("not-yet.plist"), link));
    ASSERT_TRUE(PListDocument(QVariantMap{{"a", 2}}).save(link, false));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(PListDocument::fromPath(hxtest::tempPath("not-yet.plist"), false).value("a").toLongLong(), 2);
}

// ---- Reading XML ---------------------------------------------------------------------

TEST(PListDocumentXml, DocumentShapes)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        QVariantMap expected;
    };
    // An empty expectation means either refused or nothing to read; the two look alike from
    // outside. An error throws away entries already read: in the truncated row a was complete, yet
    // the map is empty. The current key stays in force after a value, so the second string
    // replaces the first under k, and before any key it is the empty string. In a root array the
    // dictionaries are merged in order, which makes the later a win with 2, and the string between
    // them is passed over.
    const Row rows[] = {
        {"dict root", plist("<dict><key>a</key><integer>1</integer></dict>"), {{"a", 1LL}}},
        {"root not plist", "<dict><key>a</key><integer>1</integer></dict>", {}},
        {"empty plist", plist(""), {}},
        {"string root", plist("<string>x</string>"), {}},
        {"array of dicts merged", plist("<array><dict><key>a</key><integer>1</integer></dict><string>s</string>"
                                        "<dict><key>a</key><integer>2</integer><key>b</key><integer>3</integer></dict></array>"),
         {{"a", 2LL}, {"b", 3LL}}},
        {"later value replaces", plist("<dict><key>k</key><string>1</string><string>2</string></dict>"), {{"k", "2"}}},
        {"value before first key", plist("<dict><string>v</string></dict>"), {{"", "v"}}},
        {"comment inside string", plist("<dict><key>a</key><string>a<!-- c -->b</string></dict>"), {}},
        {"wrong end element", plist("<dict><key>a</key><array></dict></array>"), {}},
        {"child inside integer", plist("<dict><key>a</key><integer><b/></integer></dict>"), {}},
        {"element inside key", plist("<dict><key>a<b/></key><true/></dict>"), {}},
        {"truncated", plist("<dict><key>a</key><integer>1</integer>").chopped(kFooter.size()), {}},
        {"bplist0 prefix read as xml", "bplist0x", {}},
        {"too short", "bpl", {}},
        {"declaration doctype and comments skipped",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"x.dtd\">\n<!-- c --><plist><dict>\n <key>a</key>\n"
         " <string>  x  </string>\n</dict></plist>",
         {{"a", "  x  "}}},
        {"trailing content not read", plist("<dict><key>a</key><true/></dict><dict><key>b</key><true/></dict>"),
         {{"a", true}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PListDocument(row.bytes).map(), row.expected) << row.name;
    }
}

TEST(PListDocumentXml, ScalarValuesTable)
{
    struct Row {
        const char* element;
        QVariant expected;
    };
    // Up to 2^63-1 an integer is a long long, from 2^63 to 2^64-1 an unsigned one, and beyond
    // that, or when the text is not a decimal number, it is 0 and not an error. Reals behave
    // alike: abc and infinit give 0, while the spellings of infinity are taken with a sign and
    // outer spaces. A date without an offset is local time; an unreadable one is stored as an
    // invalid date, and an unknown element as a null value.
    const Row rows[] = {
        {"<integer> 42 </integer>", 42LL},
        {"<integer>-7</integer>", -7LL},
        {"<integer>0x10</integer>", 0LL},
        {"<integer>9223372036854775807</integer>", 9223372036854775807LL},
        {"<integer>-9223372036854775808</integer>", qlonglong(INT64_MIN)},
        {"<integer>9223372036854775808</integer>", qulonglong(9223372036854775808ULL)},
        {"<integer>18446744073709551615</integer>", qulonglong(18446744073709551615ULL)},
        {"<integer>18446744073709551616</integer>", 0LL},
        {"<integer>-9223372036854775809</integer>", 0LL},
        {"<integer></integer>", 0LL},
        {"<integer/>", 0LL},
        {"<real>1.5</real>", 1.5},
        {"<real>-2e-3</real>", -0.002},
        {"<real>abc</real>", 0.0},
        {"<real>inf</real>", std::numeric_limits<double>::infinity()},
        {"<real>+infinity</real>", std::numeric_limits<double>::infinity()},
        {"<real> -Infinity </real>", -std::numeric_limits<double>::infinity()},
        {"<real>-inf</real>", -std::numeric_limits<double>::infinity()},
        {"<real>infinit</real>", 0.0},
        {"<true/>", true},
        {"<false></false>", false},
        {"<string>A&amp;B&#x41;&lt;</string>", QStringLiteral("A&BA<")},
        {"<string/>", QString("")},
        {"<data>AQ\n   I=</data>", QByteArray("\x01\x02", 2)},
        {"<date>2024-05-01T12:30:00Z</date>", QDateTime(QDate(2024, 5, 1), QTime(12, 30), QTimeZone::utc())},
        {"<date> 2024-05-01T12:30:00+02:00 </date>", QDateTime(QDate(2024, 5, 1), QTime(10, 30), QTimeZone::utc())},
        {"<date>2024-05-01T12:30:00</date>", QDateTime(QDate(2024, 5, 1), QTime(12, 30), Qt::LocalTime)},
        {"<date>yesterday</date>", QDateTime()},
        {"<foo>bar</foo>", QVariant()},
    };
    for (const Row& row : rows) {
        const PListDocument doc(plist(QByteArray("<dict><key>k</key>") + row.element + "</dict>"));
        // A null value is the expected result for the unknown element, and a lookup of a missing
        // key could look the same, so presence is checked first.
        ASSERT_TRUE(doc.contains("k")) << row.element;
        const QVariant value = doc.value("k");
        // QVariant treats numbers of different kinds as equal, for instance 0LL and 0.0, so the
        // kind needs a check of its own.
        EXPECT_EQ(value.metaType(), row.expected.metaType()) << row.element;
        if (row.expected.typeId() == QMetaType::QDateTime) {
            EXPECT_EQ(value.toDateTime(), row.expected.toDateTime()) << row.element;
            EXPECT_EQ(value.toDateTime().isValid(), row.expected.toDateTime().isValid()) << row.element;
        } else {
            EXPECT_EQ(value, row.expected) << row.element;
        }
    }
    // NaN is not equal to itself, so these spellings cannot go into the table, which compares with
    // EXPECT_EQ.
    for (const char* nan : {"<real>nan</real>", "<real>NaN</real>", "<real>-nan</real>"}) {
        const PListDocument doc(plist(QByteArray("<dict><key>k</key>") + nan + "</dict>"));
        EXPECT_EQ(doc.value("k").typeId(), QMetaType::Double) << nan;
        EXPECT_TRUE(std::isnan(doc.value("k").toDouble())) << nan;
    }
}

TEST(PListDocumentXml, DeepNestingIsRefusedWithoutCrashing)
{
    // What counts here is that the call returns: a reader that recursed without a limit would use
    // up the stack at 100000 levels.
    QByteArray deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    EXPECT_TRUE(PListDocument(plist("<dict><key>a</key>" + deep + "</dict>")).isEmpty());

    QByteArray fine = "<dict><key>a</key>";
    for (int i = 0; i < 50; ++i)
        fine += "<array>";
    for (int i = 0; i < 50; ++i)
        fine += "</array>";
    EXPECT_FALSE(PListDocument(plist(fine + "</dict>")).isEmpty());
}

TEST(PListDocumentXml, DeserializeSingleValue)
{
    EXPECT_EQ(PListDocument::deserializeFromXML("<integer>5</integer>"), QVariant(5LL));
    EXPECT_EQ(PListDocument::deserializeFromXML("<array><string>a</string><true/></array>"),
              QVariant(QVariantList{QStringLiteral("a"), true}));
    EXPECT_FALSE(PListDocument::deserializeFromXML("").isValid());
    EXPECT_FALSE(PListDocument::deserializeFromXML("<string>a<!-- c -->b</string>").isValid());
    EXPECT_FALSE(PListDocument::deserializeFromXML("<dict><key>a</key>").isValid());
}

TEST(PListDocumentXml, FromDeviceReadsFromItsCurrentPosition)
{
    QByteArray bytes = "junk" + plist("<dict><key>a</key><true/></dict>");
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Position 4 is just past the word junk. Reading XML must not rewind the device, or those four
    // bytes would stand before the declaration and spoil the document.
    buffer.seek(4);
    EXPECT_EQ(PListDocument(&buffer).map(), (QVariantMap{{"a", true}}));
}

TEST(PListDocumentXml, FromPathSkipsControlCharactersOnlyWhenAsked)
{
    const QString path = hxtest::tempPath("control.plist");
    ASSERT_TRUE(writeFile(path, plist("<dict><key>s</key><string>a\x01" "b</string></dict>")));
    // U+0001 is not allowed in XML 1.0, so without the flag the whole document is refused; with
    // it, the character becomes a question mark and the text keeps its length.
    EXPECT_TRUE(PListDocument::fromPath(path, false).isEmpty());
    const PListDocument doc = PListDocument::fromPath(path, true);
    EXPECT_EQ(doc.value("s").toString(), QStringLiteral("a?b"));
    EXPECT_TRUE(doc.keepsControlCharacters());

    // A document that kept the character writes it back, and the skip flag reads it again.
    PListDocument kept = PListDocument::fromPath(path, true);
    kept.insert("s", QStringLiteral("x\u0001y"));
    ASSERT_TRUE(kept.save(path, false));
    EXPECT_TRUE(readFile(path).contains("<string>x\x01y</string>"));
    EXPECT_EQ(PListDocument::fromPath(path, true).value("s").toString(), QStringLiteral("x?y"));

    const PListDocument missing = PListDocument::fromPath(hxtest::tempPath("none.plist"), true);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_TRUE(missing.keepsControlCharacters());
}

// ---- Reading binary ------------------------------------------------------------------

TEST(PListDocumentBinary, ValueKinds)
{
    BinaryPListBuilder b;
    QList<std::uint64_t> keys;
    QList<std::uint64_t> values;
    // The value is an argument and so is added to the builder before its key. The order of the
    // objects does not matter, since the dictionary refers to them by number; the two lists only
    // have to stay in step.
    auto entry = [&](const char* key, int value) {
        keys.append(std::uint64_t(b.addAscii(key)));
        values.append(std::uint64_t(value));
    };
    entry("t", b.addBool(true));
    entry("f", b.addBool(false));
    // Widths decide the kind: one and two bytes are unsigned and give an Int, so 200 is not read
    // as -56; four bytes give a UInt; eight bytes are signed, so all bits set reads as -1.
    entry("i1", b.addInt(200, 1));
    entry("i2", b.addInt(65535, 2));
    entry("i4", b.addInt(0xFFFFFFFFu, 4));
    entry("i8", b.addInt(UINT64_MAX, 8));
    entry("ascii", b.addAscii("hello"));
    entry("utf8", b.addAscii("Gr\xC3\xBC\xC3\x9F" "e"));
    entry("utf16", b.addUtf16(QStringLiteral("\u65E5\u672C")));
    entry("data", b.addData(QByteArray("\x00\x01", 2)));
    entry("uid1", b.addUid(7, 1));
    entry("uid3", b.addUid(0x010203, 3));
    entry("uid4", b.addUid(0xFFFFFFFFu, 4));
    entry("uid5", b.addUid(1, 5));
    const int inner = b.addDict({std::uint64_t(b.addAscii("x"))}, {std::uint64_t(b.addInt(1, 1))});
    const int emptyString = b.addAscii("");
    // The low half of the marker is the power of two for the width: 0x23 is a real of 2^3 = 8
    // bytes and 0x22 one of 4. The one marked 0x21, with 2 bytes, is not accepted and its entry is
    // dropped.
    const int real = b.addRaw(QByteArray("\x23", 1) + hxtest::bigEndian(0x3FF8000000000000ULL, 8));
    entry("array", b.addArray({std::uint64_t(inner), std::uint64_t(emptyString), std::uint64_t(real)}));
    entry("emptyString", emptyString);
    entry("emptyData", b.addData(QByteArray()));
    entry("real", real);
    entry("real4", b.addRaw(QByteArray("\x22", 1) + hxtest::bigEndian(0xC0200000ULL, 4)));
    entry("realOtherWidth", b.addRaw(QByteArray("\x21", 1) + QByteArray(2, '\x40')));
    entry("realInfinite", b.addRaw(QByteArray("\x23", 1) + hxtest::bigEndian(0xFFF0000000000000ULL, 8)));
    // A date is a double counting seconds from the start of 2001 in UTC, so 0 is that moment
    // itself. NaN is no moment, and its entry is left out.
    entry("date", b.addRaw(QByteArray("\x33", 1) + QByteArray(8, '\0')));
    // 1.5 s before the reference date; a date past what a calendar can hold is no value.
    entry("dateBefore", b.addRaw(QByteArray("\x33", 1) + hxtest::bigEndian(0xBFF8000000000000ULL, 8)));
    entry("dateNaN", b.addRaw(QByteArray("\x33", 1) + hxtest::bigEndian(0x7FF8000000000000ULL, 8)));
    entry("dateHuge", b.addRaw(QByteArray("\x33", 1) + hxtest::bigEndian(0x7FEFFFFFFFFFFFFFULL, 8)));
    entry("null", b.addRaw(QByteArray(1, '\0')));
    // Marker 0x14 announces 16 bytes, and the value is taken only if it fits 64 bits. An upper
    // half of zeros gives the lower half as unsigned, here 2^64-1; an upper half of ones with the
    // top bit of the lower half set gives a negative number, here -2. An upper half of 01 bytes
    // fits neither, so wideInt is left out.
    entry("wideInt", b.addRaw(QByteArray("\x14", 1) + QByteArray(16, '\x01')));
    entry("int16Unsigned", b.addRaw(QByteArray("\x14", 1) + QByteArray(8, '\0') + QByteArray(8, '\xFF')));
    entry("int16Negative", b.addRaw(QByteArray("\x14", 1) + QByteArray(15, '\xFF') + QByteArray("\xFE", 1)));
    // Below -2^63: no 64-bit kind holds it.
    entry("int16BelowRange", b.addRaw(QByteArray("\x14", 1) + QByteArray(8, '\xFF') + QByteArray("\x7F", 1) + QByteArray(7, '\0')));
    entry("set", b.addRaw(QByteArray("\xC1\x00", 2)));
    keys.append(std::uint64_t(b.addInt(12, 1)));
    values.append(std::uint64_t(b.addAscii("int key")));
    // This key and the next both lose their first 8 and their last 10 characters. The one with x
    // at its end has 22 characters and leaves Name, the one without it has 21 and leaves Nam.
    keys.append(std::uint64_t(b.addAscii("<string>Name</string>x")));
    values.append(std::uint64_t(b.addBool(true)));
    keys.append(std::uint64_t(b.addUtf16(QStringLiteral("<string>Name</string>"))));
    values.append(std::uint64_t(b.addBool(false)));
    const int top = b.addDict(keys, values);

    const PListDocument doc(b.build(std::uint64_t(top)));
    // Entries missing here are expected to be dropped without refusing the document, among them an
    // empty string and empty data as dictionary values. The same empty string object stays inside
    // the array, where leaving it out would shift the item after it.
    const QVariantMap expected{
        {"t", true},
        {"f", false},
        {"i1", 200},
        {"i2", 65535},
        {"i4", 4294967295u},
        {"i8", qlonglong(-1)},
        {"ascii", QStringLiteral("hello")},
        {"utf8", QStringLiteral("Gr\u00FC\u00DFe")},
        {"utf16", QStringLiteral("\u65E5\u672C")},
        {"data", QByteArray("\x00\x01", 2)},
        {"uid1", 7},
        {"uid3", 0x010203u},
        {"uid4", qulonglong(0xFFFFFFFFu)},
        {"array", QVariantList{QVariantMap{{"x", 1}}, QString(), 1.5}},
        {"real", 1.5},
        {"real4", -2.5},
        {"realInfinite", -std::numeric_limits<double>::infinity()},
        {"date", QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())},
        {"dateBefore", QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), QTimeZone::utc())},
        {"int16Unsigned", qulonglong(UINT64_MAX)},
        {"int16Negative", qlonglong(-2)},
        {"12", QStringLiteral("int key")},
        {"Name", true},
        {"Nam", false},
    };
    EXPECT_EQ(doc.map(), expected);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(doc.value(it.key()).metaType(), it.value().metaType()) << qPrintable(it.key());
    EXPECT_TRUE(doc.value("array").toList().at(1).toString().isNull());
}

TEST(PListDocumentBinary, LargeDictionaryWithCountObject)
{
    BinaryPListBuilder b;
    QList<std::uint64_t> keys;
    QList<std::uint64_t> values;
    for (int i = 0; i < 300; ++i) {
        keys.append(std::uint64_t(b.addAscii(QByteArray::number(i))));
        values.append(std::uint64_t(b.addInt(std::uint64_t(i), 2)));
    }
    b.referenceSize = 2;
    const int top = b.addDict(keys, values);
    const QByteArray data = b.build(std::uint64_t(top));
    // DF is a dictionary whose count follows as an integer object, because the low half of the
    // marker only holds counts up to 14. 11 announces a two-byte integer, and 0x012C is 300.
    ASSERT_TRUE(data.contains(QByteArray("\xDF\x11\x01\x2C", 4)));
    const PListDocument doc(data);
    ASSERT_EQ(doc.size(), 300);
    EXPECT_EQ(doc.value("299"), QVariant(299));
}

TEST(PListDocumentBinary, TopObjectMustBeADictionary)
{
    BinaryPListBuilder b;
    const int dict = b.addDict({std::uint64_t(b.addAscii("a"))}, {std::uint64_t(b.addBool(true))});
    // Unlike an XML root array, whose dictionaries are merged, a binary array at the top gives
    // nothing, though the dictionary inside it is readable when it is the top object.
    const int top = b.addArray({std::uint64_t(dict)});
    EXPECT_TRUE(PListDocument(b.build(std::uint64_t(top))).isEmpty());
    EXPECT_EQ(PListDocument(b.build(std::uint64_t(dict))).map(), (QVariantMap{{"a", true}}));
}

TEST(PListDocumentBinary, FromDeviceIsAddressedFromTheStart)
{
    BinaryPListBuilder b;
    const int top = b.addDict({std::uint64_t(b.addAscii("a"))}, {std::uint64_t(b.addBool(true))});
    QByteArray bytes = b.build(std::uint64_t(top));
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(PListDocument(&buffer).map(), (QVariantMap{{"a", true}}));

    const QString path = hxtest::tempPath("binary.plist");
    ASSERT_TRUE(writeFile(path, bytes));
    // The skip flag never changes binary content.
    EXPECT_EQ(PListDocument::fromPath(path, true).map(), (QVariantMap{{"a", true}}));
}

TEST(PListDocumentBinary, EveryTruncationIsRefused)
{
    BinaryPListBuilder b;
    const int list = b.addArray({std::uint64_t(b.addUtf16("abc")), std::uint64_t(b.addData("xyz"))});
    const int top = b.addDict({std::uint64_t(b.addAscii("a")), std::uint64_t(b.addAscii("b"))},
                              {std::uint64_t(list), std::uint64_t(b.addInt(5, 8))});
    const QByteArray whole = b.build(std::uint64_t(top));
    ASSERT_EQ(PListDocument(whole).size(), 2);
    for (qsizetype length = 0; length < whole.size(); ++length) {
        // A detached copy so that reading past the end shows up under the address sanitizer.
        QByteArray prefix(whole.constData(), length);
        const PListDocument doc(prefix);
        EXPECT_TRUE(doc.isEmpty()) << length;
    }
}

TEST(PListDocumentBinary, InconsistentTablesAreRefused)
{
    // The compiler may add the string and the boolean in either order, as C++ leaves the order of
    // function arguments open. The dictionary refers to them by the numbers returned and comes
    // last, so it is object 2 in either case.
    auto simple = [](BinaryPListBuilder& b) {
        return b.addDict({std::uint64_t(b.addAscii("a"))}, {std::uint64_t(b.addBool(true))});
    };
    struct Row {
        const char* name;
        std::function<QByteArray()> make;
        QVariantMap expected;
    };
    // With simple() the document is 49 bytes: 8 of header, the objects from 8 to 13, three
    // one-byte offsets from 14 to 16 and the trailer from 17. A count of 4 would take byte 17 as
    // an offset, hence the refusal. A count of 0x100000003 is cut to its low 32 bits, which are 3,
    // and works. A value reference of 9 costs only its own pair: the second pair with the same key
    // still delivers true.
    const Row rows[] = {
        {"reference size 3", [&] { BinaryPListBuilder b; const int t = simple(b); b.referenceSize = 3; return b.build(t); }, {}},
        {"offset size 8", [&] { BinaryPListBuilder b; const int t = simple(b); b.offsetSize = 8; return b.build(t); }, {}},
        {"offset size 2 works", [&] { BinaryPListBuilder b; const int t = simple(b); b.offsetSize = 2; return b.build(t); },
         {{"a", true}}},
        {"top beyond count", [&] { BinaryPListBuilder b; simple(b); return b.build(7); }, {}},
        {"huge object count", [&] { BinaryPListBuilder b; const int t = simple(b); b.objectCount = 0xFFFFFFFFu; return b.build(t); }, {}},
        {"offset table past end", [&] { BinaryPListBuilder b; const int t = simple(b); b.offsetTableOffset = 0xFFFFFFF0u; return b.build(t); }, {}},
        {"only low 32 bits of count used",
         [&] { BinaryPListBuilder b; const int t = simple(b); b.objectCount = 0x100000003ULL; return b.build(t); }, {{"a", true}}},
        {"value reference out of range",
         [&] { BinaryPListBuilder b; b.addDict({1, 1}, {9, 2}); b.addAscii("a"); b.addBool(true); return b.build(0); }, {{"a", true}}},
        {"object offset past end",
         [&] {
             BinaryPListBuilder b;
             const int t = simple(b);
             QByteArray data = b.build(t);
             // Point the value object's offset at the trailer.
             const qsizetype table = data.size() - 32 - 3;
             data[table + 2] = char(data.size() - 10);
             return data;
         },
         {}},
        // The tables' bounds, one item either side of the trailer.
        {"object count one past the table, whose last entry lies in the trailer",
         [&] { BinaryPListBuilder b; const int t = simple(b); b.objectCount = 4; return b.build(t); }, {}},
        {"offset table one byte late, its last entry in the trailer",
         [&] {
             BinaryPListBuilder b;
             const int t = simple(b);
             // The first build only tells the size. 49 - 32 - 3 + 1 is 15, so the three entries
             // are taken from bytes 15, 16 and 17, and 17 already belongs to the trailer.
             b.offsetTableOffset = std::uint64_t(b.build(t).size() - 32 - 3 + 1);
             return b.build(t);
         },
         {}},
        {"object at the trailer's first byte",
         [&] {
             BinaryPListBuilder b;
             b.addAscii("a");
             b.addBool(true);
             QByteArray data = b.build(b.addDict({0}, {1}));
             // The value's entry, the second of three, points at the trailer.
             data[data.size() - 32 - 2] = char(data.size() - 32);
             // Byte 49 - 32 - 2 = 15 is the entry of object 1 and gets 17, the offset of the
             // trailer's first byte.
             return data;
         },
         {}},
        // The string is the last object: its bytes run on over the offset table.
        {"string ending exactly at the trailer",
         [&] { BinaryPListBuilder b; b.addAscii("a"); const int t = b.addDict({0}, {2}); b.addRaw("\x55xy"); return b.build(t); },
         {{"a", QStringLiteral("xy\x08\x0a\x0d")}}},
        {"string running one byte into the trailer",
         [&] { BinaryPListBuilder b; b.addAscii("a"); const int t = b.addDict({0}, {2}); b.addRaw("\x56xy"); return b.build(t); },
         {}},
        {"count past end",
         [&] { BinaryPListBuilder b; const int t = b.addDict({1}, {2}); b.addAscii("a");
               // 5F puts the count into the integer that follows, 13 makes that eight bytes wide,
               // and its value is 2^63-1. Added to a position it would overflow a signed 64-bit
               // number, so a bounds check has to compare the count with the bytes that are left.
               b.addRaw("\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF"); return b.build(t); }, {}},
        {"dictionary count past end",
         [&] { BinaryPListBuilder b; b.addRaw("\xDF\x12\x10\x00\x00\x00"); return b.build(0); }, {}},
        {"bad count marker",
         [&] { BinaryPListBuilder b; const int t = b.addDict({1}, {2}); b.addAscii("a"); b.addRaw("\x5F\x20\x01" "a");
               // After 5F an integer marker of the form 1n must follow; 20 belongs to the reals,
               // so there is no count and the document is refused.
               return b.build(t); }, {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PListDocument(row.make()).map(), row.expected) << row.name;
    }
}

TEST(PListDocumentBinary, CyclesAreCut)
{
    BinaryPListBuilder b;
    const int key = b.addAscii("self");
    const int other = b.addAscii("list");
    // Two empty objects reserve their numbers first, since each must name the other and itself;
    // replace() then fills in the real bytes.
    const int top = b.addRaw({});
    const int list = b.addRaw({});
    b.replace(top, b.dict({std::uint64_t(key), std::uint64_t(other)}, {std::uint64_t(top), std::uint64_t(list)}));
    b.replace(list, b.array({std::uint64_t(list), std::uint64_t(top), std::uint64_t(key)}));
    const PListDocument doc(b.build(std::uint64_t(top)));
    // A reference back to an object still being read is cut in two ways: a dictionary entry is
    // left out, but a list item becomes an invalid value, so that the others keep their places.
    // The key string is no cycle and may also be used as a value.
    EXPECT_FALSE(doc.contains("self"));
    const QVariantList items = doc.value("list").toList();
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0].isValid());
    EXPECT_FALSE(items[1].isValid());
    EXPECT_EQ(items[2], QVariant(QStringLiteral("self")));
}

TEST(PListDocumentBinary, SharedObjectsCannotExplode)
{
    // Each array holds the previous one twice: 2^60 values once expanded.
    BinaryPListBuilder b;
    // Only 60 small arrays are stored, so the size of the input gives no warning; the bound has to
    // be on the values produced while reading.
    std::uint64_t previous = std::uint64_t(b.addBool(true));
    for (int i = 0; i < 60; ++i)
        previous = std::uint64_t(b.addArray({previous, previous}));
    const int top = b.addDict({std::uint64_t(b.addAscii("a"))}, {previous});
    EXPECT_TRUE(PListDocument(b.build(std::uint64_t(top))).isEmpty());

    // Sharing within the bound is read normally.
    BinaryPListBuilder small;
    // Ten doublings make 2^10 = 1024 booleans, which is within the bound. The size checked at the
    // end is that of the outermost array alone.
    std::uint64_t item = std::uint64_t(small.addBool(true));
    for (int i = 0; i < 10; ++i)
        item = std::uint64_t(small.addArray({item, item}));
    const int smallTop = small.addDict({std::uint64_t(small.addAscii("a"))}, {item});
    EXPECT_EQ(PListDocument(small.build(std::uint64_t(smallTop))).value("a").toList().size(), 2);
}

TEST(PListDocumentBinary, DeepNestingIsRefused)
{
    BinaryPListBuilder b;
    // More than 5000 objects need two-byte references. Each array has a single item, so here
    // nothing multiplies and only the depth grows.
    b.referenceSize = 2;
    std::uint64_t previous = std::uint64_t(b.addBool(true));
    for (int i = 0; i < 5000; ++i)
        previous = std::uint64_t(b.addArray({previous}));
    const int top = b.addDict({std::uint64_t(b.addAscii("a"))}, {previous});
    EXPECT_TRUE(PListDocument(b.build(std::uint64_t(top))).isEmpty());
}
