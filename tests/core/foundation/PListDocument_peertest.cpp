// PListDocument against independent implementations: python's plistlib and libplist's
// plistutil read and write the same documents.
#include "core/foundation/PListDocument.h"

#include "support/Peer.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

QString tool()
{
    return hxtest::testDataPath("core/foundation/testdata/plistlib_tool.py");
}

// A non-zero exit is recorded as a test failure together with the script's error output, but the
// function still returns, so a test that needs the file the script should have written has to stop
// itself with ASSERT_EQ. Standard output reaches the caller only when out is given.
int python(const QStringList& args, QByteArray* out = nullptr)
{
    QByteArray err;
    const int code = hxtest::runProgram(QStringLiteral(HX_PYTHON3), QStringList{tool()} + args, out, &err);
    if (code != 0)
        ADD_FAILURE() << "plistlib_tool " << args.join(' ').toStdString() << ": " << err.toStdString();
    return code;
}

int plistutil(const QStringList& args)
{
    QByteArray out;
    QByteArray err;
    const int code = hxtest::runProgram(QStringLiteral("plistutil"), args, &out, &err);
    if (code != 0)
        ADD_FAILURE() << "plistutil " << args.join(' ').toStdString() << ": " << err.toStdString();
    return code;
}

// The canonical JSON form of plistlib_tool.py.
QJsonValue canonical(const QVariant& value)
{
    // Integers become tagged strings because a JSON number read as a double would lose the last
    // digits of 18446744073709551615. Int and LongLong share one form, as do UInt and ULongLong,
    // so comparing canonical trees shows a wrong value but not a wrong integer width; a test that
    // cares about the kind checks typeId itself.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QJsonObject{{"$int", QString::number(value.toLongLong())}};
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonObject{{"$int", QString::number(value.toULongLong())}};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // A NaN can have many bit patterns, and its sign may differ between writers, so all of
        // them get one name before the bits are looked at.
        if (std::isnan(number))
            return QJsonObject{{"$real", "nan"}};
        // Comparing bits instead of decimal text leaves no room for rounding and keeps 0.0 apart
        // from -0.0. The hexadecimal text is padded to 16 digits: 0.25 gives 3fd0000000000000, and
        // 0.0 gives sixteen zeros rather than a single one.
        const auto bits = std::bit_cast<std::uint64_t>(number);
        return QJsonObject{{"$real", QString::number(bits, 16).rightJustified(16, '0')}};
    }
    case QMetaType::QByteArray:
        return QJsonObject{{"$data", QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QDateTime:
    {
        // Equal moments must give equal text, so the offset is removed first. Milliseconds appear
        // only when they are not zero: 12:30:00.000 ends in 00Z, 12:30:00.250 in 00.250Z.
        const QDateTime utc = value.toDateTime().toUTC();
        const char* format = utc.time().msec() ? "yyyy-MM-dd'T'HH:mm:ss.zzz'Z'" : "yyyy-MM-dd'T'HH:mm:ss'Z'";
        return QJsonObject{{"$date", utc.toString(QString::fromLatin1(format))}};
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), canonical(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& item : value.toList())
            array.append(canonical(item));
        return array;
    }
    default:
        // A kind without a form of its own turns into visible text, so that it shows up as a
        // difference instead of vanishing from the tree.
        return QStringLiteral("<unexpected %1>").arg(QString::fromLatin1(value.typeName()));
    }
}

QJsonObject pythonDump(const QString& path)
{
    // Failure gives an empty object, which would equal an empty document of ours; python() has
    // then already recorded the failure, so the test cannot pass on it.
    QByteArray out;
    if (python({"dump", path}, &out) != 0)
        return {};
    return QJsonDocument::fromJson(out).object();
}

QJsonObject ours(const PListDocument& doc)
{
    return canonical(QVariant(doc.map())).toObject();
}

} // namespace

TEST(PListDocumentPeers, ReadsXmlWrittenByPlistlib)
{
    const QString path = hxtest::tempPath("python.xml");
    ASSERT_EQ(python({"write", "xml", path}), 0);
    const PListDocument doc = PListDocument::fromPath(path, false);
    EXPECT_EQ(doc.value("entries").toMap().size(), 400);
    EXPECT_EQ(ours(doc), pythonDump(path));
}

TEST(PListDocumentPeers, ReadsBinaryWrittenByPlistlib)
{
    const QString path = hxtest::tempPath("python.bin");
    ASSERT_EQ(python({"write", "binary", path}), 0);
    const PListDocument doc = PListDocument::fromPath(path, false);
    ASSERT_EQ(doc.value("entries").toMap().size(), 400);
    // plistlib writes small numbers in one byte and 2^32-1 in four.
    EXPECT_EQ(doc.value("int_byte").typeId(), QMetaType::Int);
    // ours() writes Int and UInt alike, so the kind is checked here. 2^32-1 does not fit a signed
    // 32-bit int and therefore comes back as UInt.
    EXPECT_EQ(doc.value("int_four").typeId(), QMetaType::UInt);
    EXPECT_EQ(doc.value("int_negative"), QVariant(qlonglong(-5)));
    EXPECT_EQ(ours(doc), pythonDump(path));
}

TEST(PListDocumentPeers, BinaryRealsAndDatesAreRead)
{
    const QString path = hxtest::tempPath("python.bin");
    ASSERT_EQ(python({"write", "binary", path}), 0);
    const PListDocument doc = PListDocument::fromPath(path, false);
    EXPECT_EQ(doc.value("real"), QVariant(1.5));
    EXPECT_EQ(doc.value("real_large"), QVariant(1e21));
    EXPECT_EQ(doc.value("date").toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(12, 30), QTimeZone::utc()));
    EXPECT_EQ(doc.value("string").toString(), QStringLiteral("plain text"));
}

// Generated documents in both forms: whatever plistlib reads, ours reads the same, and what we
// save plistlib reads back as the same tree. The rules kept on purpose (the binary null rule,
// dates saved in whole seconds) are applied by the comparing script and listed there.
TEST(PListDocumentPeers, DifferentialAgainstPlistlib)
{
    const QString folder = hxtest::tempPath("generated");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(python({"generate", folder, "300", "20261219"}), 0);
    const QStringList names = QDir(folder).entryList({"*.xml", "*.bin"}, QDir::Files, QDir::Name);
    // 300 documents in two forms each. The list is taken before the loop, and the files the loop
    // adds end in .json and .plist, so they are never picked up as input.
    ASSERT_EQ(names.size(), 600);
    for (const QString& name : names) {
        const QString path = folder + '/' + name;
        const PListDocument doc = PListDocument::fromPath(path, false);
        QFile json(path + ".ours.json");
        ASSERT_TRUE(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(ours(doc)).toJson(QJsonDocument::Compact));
        // Closing flushes the bytes to the file; the compare run below is a separate process and
        // reads them from there.
        json.close();
        ASSERT_TRUE(doc.save(path + ".saved.plist", false)) << name.toStdString();
    }
    QByteArray out;
    EXPECT_EQ(python({"compare", folder}, &out), 0) << out.toStdString();
    // The exit code alone does not say how many documents were looked at, so the text must name
    // all 600.
    EXPECT_TRUE(out.contains("compared 600 documents, 0 differences")) << out.toStdString();
}

TEST(PListDocumentPeers, ReadsBinaryAndXmlWrittenByPlistutil)
{
    const QString source = hxtest::tempPath("python.xml");
    const QString binary = hxtest::tempPath("libplist.bin");
    const QString xml = hxtest::tempPath("libplist.xml");
    ASSERT_EQ(python({"write", "xml", source, "--no-real-date"}), 0);
    ASSERT_EQ(plistutil({"-i", source, "-o", binary, "-f", "bin"}), 0);
    ASSERT_EQ(plistutil({"-i", source, "-o", xml, "-f", "xml"}), 0);
    const QJsonObject expected = pythonDump(source);
    EXPECT_EQ(ours(PListDocument::fromPath(binary, false)), expected);
    EXPECT_EQ(ours(PListDocument::fromPath(xml, true)), expected);
}

TEST(PListDocumentPeers, PlistlibReadsWhatWeWrite)
{
    // Read plistlib's sample, write it in both forms, and let plistlib compare.
    const QString source = hxtest::tempPath("python.xml");
    ASSERT_EQ(python({"write", "xml", source}), 0);
    const PListDocument doc = PListDocument::fromPath(source, false);
    for (bool formatted : {false, true}) {
        const QString path = hxtest::tempPath(formatted ? "ours-formatted.plist" : "ours.plist");
        ASSERT_TRUE(doc.save(path, formatted));
        QByteArray out;
        EXPECT_EQ(python({"check", path}, &out), 0) << out.toStdString();
        EXPECT_EQ(out.trimmed(), "equal");
    }
}

TEST(PListDocumentPeers, KindsOnlyWeWriteReadByPlistlibAndPlistutil)
{
    PListDocument doc;
    doc.insert("uint", 4294967295u);
    doc.insert("ulonglong", qulonglong(18446744073709551615ULL));
    // 0.25 has an exact float and double form, so its bits survive the way through decimal text.
    // 0.1f would not do here: it is written as 0.1, which reads back as a different double than
    // the widened float.
    doc.insert("float", 0.25f);
    doc.insert("two", QVariant::fromValue(TwoDecimalDouble(2)));
    doc.insert("list", QStringList{"a", "b"});
    // 23:59:59 at five hours behind UTC is 04:59:59 UTC on the next day, and 2020 is a leap year,
    // so the day after 29 February is 1 March.
    doc.insert("date", QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59), QTimeZone(-5 * 3600)));
    doc.insert("text", QStringLiteral("tab\tand <&> \u00E9"));
    const QString path = hxtest::tempPath("kinds.plist");
    ASSERT_TRUE(doc.save(path, false));

    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "uint": {"$int": "4294967295"},
        "ulonglong": {"$int": "18446744073709551615"},
        "float": {"$real": "3fd0000000000000"},
        "two": {"$real": "4000000000000000"},
        "list": ["a", "b"],
        "date": {"$date": "2020-03-01T04:59:59Z"},
        "text": "tab\tand <&> \u00e9"
    })").object();
    // A typing error in the JSON above would parse to an empty object; this tells it apart from a
    // wrong dump.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(pythonDump(path), expected);

    // libplist takes our XML too; its binary form reads back here.
    const QString binary = hxtest::tempPath("kinds.bin");
    ASSERT_EQ(plistutil({"-i", path, "-o", binary, "-f", "bin"}), 0);
    const PListDocument back = PListDocument::fromPath(binary, false);
    EXPECT_EQ(back.value("list"), QVariant(QVariantList{"a", "b"}));
    EXPECT_EQ(back.value("text").toString(), doc.value("text").toString());
    EXPECT_EQ(back.value("uint").toULongLong(), 4294967295u);
    EXPECT_EQ(back.value("float"), QVariant(0.25));
    EXPECT_EQ(back.value("ulonglong"), QVariant(qulonglong(18446744073709551615ULL)));
    EXPECT_EQ(back.value("date").toDateTime(), doc.value("date").toDateTime());
}
