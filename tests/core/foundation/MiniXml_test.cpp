#include "core/foundation/MiniXml.h"

#include "core/foundation/Logger.h"
#include "support/TestRoot.h"

#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray document(const std::function<void(QByteArray*)>& entries)
{
    QByteArray doc;
    miniXMLCreate(&doc);
    entries(&doc);
    miniXMLEndCreation(&doc);
    return doc;
}

QByteArray readLog(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(MiniXml, WritesTheLineFormat)
{
    const QByteArray doc = document([](QByteArray* d) {
        miniXMLAddUint16(d, "port", 80);
        miniXMLAddUint32(d, "big", 4294967295u);
        miniXMLAddUint64(d, "huge", std::numeric_limits<quint64>::max());
        miniXMLAddcString(d, "s", QByteArray("a<b>\nc"));
        miniXMLAddHexData(d, "h", QByteArray::fromHex("00ff7f"));
        miniXMLAddUnicodeString(d, "u", QStringLiteral("hi"));
    });
    EXPECT_EQ(doc,
              QByteArray("<miniXML 1.0>\n<begin>\n"
                         "<port><UINT16><2><80>\n"
                         "<big><UINT32><10><4294967295>\n"
                         "<huge><UINT64><20><18446744073709551615>\n"
                         "<s><ASCII><6><a<b>\nc>\n"
                         "<h><HEX><6><00ff7f>\n"
                         "<u><UTF16><8><00680069>\n"
                         "<end>\n"));
}

TEST(MiniXml, EveryValueKindRoundTrips)
{
    QByteArray binary;
    for (int i = 0; i < 256; ++i)
        binary.append(char(i));
    const QString unicode = QStringLiteral("Grüße \u6f22\u5b57 ") + QString::fromUcs4(U"\U0001F600");
    QByteArray doc = document([&](QByteArray* d) {
        miniXMLAddUint16(d, "u16max", 65535);
        miniXMLAddUint16(d, "u16zero", 0);
        miniXMLAddUint32(d, "u32", 4000000000u);
        miniXMLAddUint64(d, "u64", 0x8000000000000001ull);
        miniXMLAddcString(d, "ascii", QByteArray("<end>\n<x><UINT16><1><7>\0tail", 27));
        miniXMLAddcString(d, "emptyAscii", QByteArray());
        miniXMLAddHexData(d, "hex", binary);
        miniXMLAddUnicodeString(d, "utf16", unicode);
    });
    quint16 u16 = 1;
    ASSERT_EQ(miniXMLGetUint16(&doc, "u16max", &u16), 0);
    EXPECT_EQ(u16, 65535);
    ASSERT_EQ(miniXMLGetUint16(&doc, "u16zero", &u16), 0);
    EXPECT_EQ(u16, 0);
    quint32 u32 = 0;
    ASSERT_EQ(miniXMLGetUint32(&doc, "u32", &u32), 0);
    EXPECT_EQ(u32, 4000000000u);
    quint64 u64 = 0;
    ASSERT_EQ(miniXMLGetUint64(&doc, "u64", &u64), 0);
    EXPECT_EQ(u64, 0x8000000000000001ull);
    QByteArray ascii;
    ASSERT_EQ(miniXMLGetcString(&doc, "ascii", ascii), 0);
    EXPECT_EQ(ascii, QByteArray("<end>\n<x><UINT16><1><7>\0tail", 27));
    ASSERT_EQ(miniXMLGetcString(&doc, "emptyAscii", ascii), 0);
    EXPECT_TRUE(ascii.isEmpty());
    EXPECT_EQ(miniXMLGetUint16(&doc, "x", &u16), -1) << "text inside a value is not an entry";
    QByteArray hex;
    ASSERT_EQ(miniXMLGetHexData(&doc, "hex", hex), 0);
    EXPECT_EQ(hex, binary);
    QString text;
    ASSERT_EQ(miniXMLGetUnicodeString(&doc, "utf16", text), 0);
    EXPECT_EQ(text, unicode);
    EXPECT_EQ(getStringFromMiniXML(&doc, "utf16"), unicode);
    QByteArray units;
    ASSERT_EQ(miniXMLGetUnicodeString(&doc, "utf16", units), 0);
    EXPECT_EQ(units, QByteArray(reinterpret_cast<const char*>(unicode.utf16()), unicode.size() * 2));
}

TEST(MiniXml, ValueHoldingEntryTextCannotShadowTheRealEntry)
{
    QByteArray doc = document([](QByteArray* d) {
        miniXMLAddcString(d, "note", QByteArray("see <port><UINT16><2><99> here"));
        miniXMLAddUint16(d, "port", 80);
    });
    quint16 port = 0;
    ASSERT_EQ(miniXMLGetUint16(&doc, "port", &port), 0);
    EXPECT_EQ(port, 80);

    // An entry-like text in the header line does not count either.
    QByteArray header("<miniXML 1.0 <port><UINT16><2><99>>\n<begin>\n<port><UINT16><2><81>\n<end>\n");
    ASSERT_EQ(miniXMLGetUint16(&header, "port", &port), 0);
    EXPECT_EQ(port, 81);
}

TEST(MiniXml, LookupResultCodes)
{
    struct Case {
        const char* name;
        QByteArray doc;
        const char* entry;
        qint16 expected;
    };
    const Case cases[] = {
        {"no header prefix", "<miniXL 1.0>\n<begin>\n<a><UINT16><1><5>\n<end>\n", "a", -2},
        {"no begin", "<miniXML 1.0>\n<a><UINT16><1><5>\n<end>\n", "a", -3},
        {"no end", "<miniXML 1.0>\n<begin>\n<a><UINT16><1><5>\n", "a", -4},
        {"missing entry", "<miniXML 1.0>\n<begin>\n<a><UINT16><1><5>\n<end>\n", "b", -5},
        {"begin and end inline", "<miniXML 1.0><begin><a><UINT16><1><5><end>", "a", 0},
        {"type field not closed", "<miniXML 1.0>\n<begin>\n<a><UINT1600><1><5>\n<end>\n", "a", -6},
        {"empty type", "<miniXML 1.0>\n<begin>\n<a><><1><5>\n<end>\n", "a", -6},
        {"unknown type", "<miniXML 1.0>\n<begin>\n<a><FLOAT><1><5>\n<end>\n", "a", -7},
        {"empty length", "<miniXML 1.0>\n<begin>\n<a><ASCII><><5>\n<end>\n", "a", -6},
        {"nine-digit length", "<miniXML 1.0>\n<begin>\n<a><UINT16><000000001><5>\n<end>\n", "a", 0},
        {"ten-digit length", "<miniXML 1.0>\n<begin>\n<a><UINT16><0000000001><5>\n<end>\n", "a", -6},
        // "<end>" only needs to be somewhere: here in the header, so the value can end the document.
        {"value ends at the last byte", "<miniXML 1.0 <end>>\n<begin>\n<a><UINT16><1><5", "a", 0},
        {"value one past the last byte", "<miniXML 1.0 <end>>\n<begin>\n<a><UINT16><2><5", "a", -6},
        {"length beyond the document", "<miniXML 1.0>\n<begin>\n<a><ASCII><500><5>\n<end>\n", "a", -6},
        {"unknown type of another entry is skipped", "<miniXML 1.0>\n<begin>\n<z><FLOAT><1><5>\n<a><UINT16><1><5>\n<end>\n", "a", 0},
        {"entry named end", "<miniXML 1.0>\n<begin>\n<end><UINT16><1><5>\n<end>\n", "end", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray value;
        qint16 kind = 0;
        EXPECT_EQ(miniXMLGetNamedRawData(&c.doc, QByteArray(c.entry), value, &kind), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(value, QByteArray("5"));
            EXPECT_EQ(kind, kMiniXmlUint16);
        }
    }
}

// One damaged entry must not hide the entries after it: the walk resynchronises at the next
// entry line, and the damaged entry itself still reports its fault.
TEST(MiniXml, EntriesAfterADamagedOneStayReadable)
{
    struct Case {
        const char* name;
        const char* damaged; // the line of entry z
        qint16 lookupOfZ;
    };
    const Case cases[] = {
        {"length beyond the document", "<z><ASCII><900><5>", -6},
        {"length too short", "<z><ASCII><1><hello>", 0},
        {"length too long but inside", "<z><ASCII><12><hello>", 0},
        {"type field not closed", "<z><UINT1600><1><5>", -6},
        {"length field not closed", "<z><ASCII><1234567890123><5>", -6},
        {"no length field", "<z><ASCII>hello", -6},
        {"unknown type", "<z><FLOAT><1><5>", -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray doc = QByteArray("<miniXML 1.0>\n<begin>\n<a><UINT16><1><1>\n") + c.damaged
                               + "\n<b><UINT16><1><2>\n<c><ASCII><3><x\ny>\n<end>\n";
        quint16 number = 0;
        EXPECT_EQ(miniXMLGetUint16(&doc, "a", &number), 0);
        EXPECT_EQ(number, 1);
        ASSERT_EQ(miniXMLGetUint16(&doc, "b", &number), 0);
        EXPECT_EQ(number, 2);
        QByteArray text;
        ASSERT_EQ(miniXMLGetcString(&doc, "c", text), 0);
        EXPECT_EQ(text, QByteArray("x\ny"));
        EXPECT_EQ(miniXMLGetNamedRawData(&doc, QByteArray("z"), text, nullptr), c.lookupOfZ);
        EXPECT_EQ(miniXMLGetNamedRawData(&doc, QByteArray("missing"), text, nullptr), -5);
    }
}

TEST(MiniXml, TypedGettersCheckTheKind)
{
    QByteArray doc = document([](QByteArray* d) {
        miniXMLAddUint16(d, "port", 8080);
        miniXMLAddcString(d, "name", QByteArray("caf\xc3\xa9"));
    });
    quint32 u32 = 7;
    EXPECT_EQ(miniXMLGetUint32(&doc, "port", &u32), -1);
    EXPECT_EQ(u32, 7u) << "out unchanged";
    QByteArray raw("untouched");
    EXPECT_EQ(miniXMLGetcString(&doc, "port", raw), 0);
    EXPECT_EQ(raw, QByteArray("8080"));
    EXPECT_EQ(miniXMLGetcString(&doc, "nothing", raw), -5);
    EXPECT_EQ(raw, QByteArray("8080"));
    QString text;
    EXPECT_EQ(miniXMLGetCstringFromQString(&doc, "name", text), 0);
    EXPECT_EQ(text, QStringLiteral("café"));
    QByteArray hex("x");
    EXPECT_EQ(miniXMLGetHexData(&doc, "name", hex), -1);
    EXPECT_EQ(hex, QByteArray("x"));
    text = QStringLiteral("old");
    EXPECT_EQ(miniXMLGetUnicodeString(&doc, "name", text), -1);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(getStringFromMiniXML(&doc, "name"), QStringLiteral("(no value)"));
    EXPECT_EQ(UNKNOWN_QSTRING_VALUE, QStringLiteral("(no value)"));
}

TEST(MiniXml, NumberTextsAsTheReadersTakeThem)
{
    QByteArray doc("<miniXML 1.0>\n<begin>\n"
                   "<a><UINT32><5><12abc>\n"
                   "<b><UINT16><5><70000>\n"
                   "<c><UINT64><3><x12>\n"
                   "<d><UINT32><2><-1>\n"
                   "<end>\n");
    quint32 a = 0;
    EXPECT_EQ(miniXMLGetUint32(&doc, "a", &a), 0);
    EXPECT_EQ(a, 12u);
    quint16 b = 5;
    EXPECT_EQ(miniXMLGetUint16(&doc, "b", &b), 0);
    EXPECT_EQ(b, 0);
    quint64 c = 5;
    EXPECT_EQ(miniXMLGetUint64(&doc, "c", &c), 0);
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(miniXMLGetUint32(&doc, "d", &a), 0);
    EXPECT_EQ(a, 4294967295u);
}

TEST(MiniXml, BadHexDigitsAreRefused)
{
    QByteArray doc("<miniXML 1.0>\n<begin>\n<odd><HEX><3><abc>\n<bad><HEX><2><zz>\n"
                   "<u><UTF16><6><006800>\n<up><HEX><2><FF>\n<end>\n");
    QByteArray out("keep");
    EXPECT_EQ(miniXMLGetHexData(&doc, "odd", out), -1);
    EXPECT_EQ(miniXMLGetHexData(&doc, "bad", out), -1);
    EXPECT_EQ(miniXMLGetUnicodeString(&doc, "u", out), -1);
    EXPECT_EQ(out, QByteArray("keep"));
    EXPECT_EQ(miniXMLGetHexData(&doc, "up", out), 0);
    EXPECT_EQ(out, QByteArray("\xff"));
}

TEST(MiniXml, LongValuesAreReadBack)
{
    // Lengths of four digits and more are read as well as written.
    const QString longText(250, QChar(u'\u00e9'));
    const QByteArray longAscii(5000, 'a');
    const QByteArray longHex(700, '\x5a');
    QByteArray doc = document([&](QByteArray* d) {
        miniXMLAddUnicodeString(d, "t", longText);
        miniXMLAddcString(d, "a", longAscii);
        miniXMLAddHexData(d, "h", longHex);
        miniXMLAddUint16(d, "last", 3);
    });
    EXPECT_EQ(getStringFromMiniXML(&doc, "t"), longText);
    QByteArray a, h;
    EXPECT_EQ(miniXMLGetcString(&doc, "a", a), 0);
    EXPECT_EQ(a, longAscii);
    EXPECT_EQ(miniXMLGetHexData(&doc, "h", h), 0);
    EXPECT_EQ(h, longHex);
    quint16 last = 0;
    EXPECT_EQ(miniXMLGetUint16(&doc, "last", &last), 0);
    EXPECT_EQ(last, 3);

    QByteArray longName(300, 'n');
    longName.append('\0');
    QByteArray named = document([&](QByteArray* d) { miniXMLAddUint32(d, longName.constData(), 9); });
    quint32 v = 0;
    EXPECT_EQ(miniXMLGetUint32(&named, longName.constData(), &v), 0);
    EXPECT_EQ(v, 9u);
}

TEST(MiniXml, FromVariantMap)
{
    const QString logPath = hxtest::tempPath("minixml.log");
    dlog_init(logPath, FATAL, false, "CLIENT");
    QVariantMap values;
    values["a"] = true;
    values["b"] = -1;
    values["c"] = QStringLiteral("hi");
    values["d"] = 1.5;
    values["e"] = QVariant::fromValue<qlonglong>(-2);
    values["f"] = QVariant::fromValue<qulonglong>(7);
    values["g"] = QVariant::fromValue<uint>(3000000000u);
    values["h\u00fc\u4e00"] = false;
    values["i"] = QVariant();
    EXPECT_EQ(miniXMLFromQVariantMap(values),
              QByteArray("<miniXML 1.0>\n<begin>\n"
                         "<a><UINT32><1><1>\n"
                         "<b><UINT32><10><4294967295>\n"
                         "<c><UTF16><8><00680069>\n"
                         "<e><UINT64><20><18446744073709551614>\n"
                         "<f><UINT64><1><7>\n"
                         "<g><UINT32><10><3000000000>\n"
                         "<h\xfc?><UINT32><1><0>\n"
                         "<end>\n"));
    const QByteArray log = readLog(logPath);
    EXPECT_TRUE(log.contains("MiniXML: don't know how to serialize QVariant type 6")) << log.constData();
    EXPECT_TRUE(log.contains("MiniXML: don't know how to serialize QVariant type 0")) << log.constData();
}

TEST(MiniXml, FilesRoundTripWithTrailingNul)
{
    QByteArray doc = document([](QByteArray* d) { miniXMLAddcString(d, "x", QByteArray(55, 'q')); });
    ASSERT_EQ(doc.size(), 100);
    const QString path = hxtest::tempPath("status.mxml");
    ASSERT_EQ(miniXMLWriteToFile(&doc, path), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray onDisk = f.readAll();
    EXPECT_EQ(onDisk.size(), 101);
    EXPECT_EQ(onDisk.back(), '\0');

    QByteArray back;
    ASSERT_EQ(miniXMLCreateFromFile(&back, path), 0);
    EXPECT_EQ(back, onDisk);
    QByteArray x;
    EXPECT_EQ(miniXMLGetcString(&back, "x", x), 0);
    EXPECT_EQ(x, QByteArray(55, 'q'));

    QByteArray empty;
    EXPECT_EQ(miniXMLWriteToFile(&empty, hxtest::tempPath("empty.mxml")), -2);
    EXPECT_FALSE(QFile::exists(hxtest::tempPath("empty.mxml")));
    EXPECT_EQ(miniXMLWriteToFile(&doc, hxtest::tempPath("missing/folder/x.mxml")), -1);
    QByteArray unchanged("same");
    EXPECT_EQ(miniXMLCreateFromFile(&unchanged, hxtest::tempRoot()), -1) << "a folder is no file";
    EXPECT_EQ(miniXMLCreateFromFile(&unchanged, hxtest::tempPath("none")), -1);
    EXPECT_EQ(unchanged, QByteArray("same"));
}
