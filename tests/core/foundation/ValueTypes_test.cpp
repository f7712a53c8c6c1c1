/*
 * Checks the display texts, conversions and stream forms of small value types, and a set of fixed
 * texts and script exit codes. The number formats depend on the system locale, so the parent test
 * starts this binary once per locale. It passes the locale and the name of the expected table
 * through the environment, and the child test compares that one table. The other tests run
 * directly in the process.
 */
#include "core/foundation/KDByteSize.h"
#include "core/foundation/KDHertz.h"
#include "core/foundation/SharedTexts.h"
#include "core/foundation/TimespanField.h"
#include "core/foundation/ucgid_t.h"

#include "ChildRun.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QJsonValue>

#include <vector>

namespace {

// The 64-bit type carries the products below: 5 * TiB * KiB is far beyond 32 bits.
constexpr quint64 KiB = 1024;
constexpr quint64 TiB = KiB * KiB * KiB * KiB;

struct DisplayCase {
    QString actual;
    QString expected;
};

// Uses EXPECT, so one wrong text does not hide the rows after it.
void expectAll(const std::vector<DisplayCase>& cases)
{
    for (const DisplayCase& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

} // namespace

// The system locale is read once per process: each locale runs in a child of its own.
TEST(ValueTypeDisplayChild, Table)
{
    const QByteArray expect = qgetenv("HX_DISPLAY_EXPECT");
    if (expect.isEmpty())
        GTEST_SKIP() << "child helper";
    // Sizes step by 1024, frequencies by 1000. The unit is chosen before rounding: 1023 * KiB +
    // 1000 is 1048552 bytes, still below 1 MB, and 1048552 / 1024 = 1023.98 is shown as "1,024
    // kB". TB and THz are the last units here, so larger values grow in front of them, as in
    // "5,120 TB".
    if (expect == "C") {
        // Qt's system locale for "C" keeps the group separator of its English number format.
        expectAll({
            {KDByteSize(0).toString(), "0 B"},
            {KDByteSize(1023).toString(), "1,023 B"},
            {KDByteSize(1024).toString(), "1 kB"},
            {KDByteSize(1536).toString(), "1.5 kB"},
            {KDByteSize(1126).toString(), "1.1 kB"},
            {KDByteSize(KiB * KiB).toString(), "1 MB"},
            {KDByteSize(3 * KiB * KiB * KiB / 2).toString(), "1.5 GB"},
            {KDByteSize(5 * TiB * KiB).toString(), "5,120 TB"},
            {KDByteSize(1023 * KiB + 1000).toString(), "1,024 kB"},
            {KDHertz(2400000000ull).toString(), "2.4 GHz"},
            {KDHertz(999).toString(), "999 Hz"},
            {KDHertz(1000).toString(), "1 kHz"},
            {KDHertz(1500000).toString(), "1.5 MHz"},
            {KDHertz(3000000000000000ull).toString(), "3,000 THz"},
        });
    } else if (expect == "en") {
        expectAll({
            {KDByteSize(1023).toString(), "1,023 B"},
            {KDByteSize(1536).toString(), "1.5 kB"},
            {KDByteSize(5 * TiB * KiB).toString(), "5,120 TB"},
            {KDHertz(2400000000ull).toString(), "2.4 GHz"},
            {KDHertz(3000000000000000ull).toString(), "3,000 THz"},
        });
    } else if (expect == "de") {
        // German swaps the two separators: the point groups thousands and the comma marks the
        // decimals.
        expectAll({
            {KDByteSize(1023).toString(), "1.023 B"},
            {KDByteSize(1536).toString(), "1,5 kB"},
            {KDByteSize(5 * TiB * KiB).toString(), "5.120 TB"},
            {KDHertz(2400000000ull).toString(), "2,4 GHz"},
            {KDHertz(999).toString(), "999 Hz"},
        });
    } else {
        // An unknown name must fail, or the child would pass without having compared anything.
        FAIL() << "unknown expectation " << expect.constData();
    }
}

TEST(ValueTypeDisplay, ByteSizeAndHertzInEachLocale)
{
    for (const auto& [locale, expect] : std::vector<std::pair<QString, QString>>{
             {"C", "C"}, {"en_US.UTF-8", "en"}, {"de_DE.UTF-8", "de"}}) {
        // LC_ALL outranks the other two variables; setting all three keeps the caller's own locale
        // out of the child.
        const auto child = hxtest::runThisBinary(
            "ValueTypeDisplayChild.Table",
            {{"LC_ALL", locale}, {"LC_NUMERIC", locale}, {"LANG", locale}, {"HX_DISPLAY_EXPECT", expect}});
        ASSERT_TRUE(child.finished) << locale.toStdString();
        EXPECT_EQ(child.exitCode, 0) << locale.toStdString() << "\n" << child.out.toStdString();
        // The exit code is not enough: a filter that matches no test, or a child that skips
        // itself, also ends with 0. Hence the search for one passed test and for no skipped one.
        EXPECT_TRUE(child.out.contains("[  PASSED  ] 1 test")) << child.out.toStdString();
        EXPECT_FALSE(child.out.contains("SKIPPED")) << child.out.toStdString();
    }
}

TEST(ValueTypeDisplay, Timespan)
{
    // Units of zero are left out and seconds vanish from one minute on: 3725 is 3600 + 120 + 5 and
    // reads "1 hours 2 minutes". The units stay plural after 1.
    expectAll({
        {TimespanField(0).toString(), "0 seconds"},
        {TimespanField(59).toString(), "59 seconds"},
        {TimespanField(60).toString(), "1 minutes"},
        {TimespanField(119).toString(), "1 minutes"},
        {TimespanField(3600).toString(), "1 hours"},
        {TimespanField(3725).toString(), "1 hours 2 minutes"},
        {TimespanField(86400).toString(), "1 days"},
        {TimespanField(86460).toString(), "1 days 1 minutes"},
        {TimespanField(90061).toString(), "1 days 1 hours 1 minutes"},
        {TimespanField(20 * 86400 + 7200).toString(), "20 days 2 hours"},
    });
}

TEST(ValueTypes, NumbersComparisonsAndDebugText)
{
    EXPECT_EQ(KDByteSize(5).size(), 5u);
    EXPECT_EQ(KDHertz(6).value(), 6u);
    EXPECT_EQ(TimespanField(7).seconds(), 7u);
    // The assignment relies on the implicit conversion to a number.
    const quint64 asNumber = KDByteSize(9);
    EXPECT_EQ(asNumber, 9u);
    EXPECT_TRUE(KDByteSize(1) < KDByteSize(2));
    EXPECT_FALSE(KDByteSize(2) < KDByteSize(2));
    EXPECT_TRUE(KDHertz(3) == KDHertz(3));
    EXPECT_TRUE(TimespanField(3) < TimespanField(4));

    QString text;
    // The debug form gives the raw number, not the display text "1 kB". The last blank comes from
    // QDebug, which puts one after each item.
    QDebug(&text) << KDByteSize(1024) << KDHertz(50);
    EXPECT_EQ(text, "KDByteSize( 1024 ) KDHertz( 50 ) ");
}

TEST(Ucgid, HalvesVariantJsonAndStreams)
{
    // The low half comes first: 2 * 4294967296 + 1 = 8589934593.
    const ucgid_t id = ucgid_t::from_2_uint32(1, 2);
    EXPECT_EQ(id.id, 8589934593ull);
    quint32 low = 0, high = 0;
    id.to_2_uint32(low, high);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(high, 2u);

    const QVariant v = id;
    EXPECT_EQ(v.typeId(), QMetaType::ULongLong);
    EXPECT_EQ(v.toULongLong(), 8589934593ull);
    // A default id turns into an invalid variant, not into the number 0.
    const QVariant none = ucgid_t();
    EXPECT_FALSE(none.isValid());

    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53; this id is well below
    // that.
    const QJsonValue json = id;
    EXPECT_TRUE(json.isDouble());
    EXPECT_EQ(json.toDouble(), 8589934593.0);
    EXPECT_EQ(ucgid_t::fromJsonValue(QJsonValue(42)), ucgid_t(42));
    // A fraction is not cut to 1 and a string is not parsed: both give id 0.
    EXPECT_EQ(ucgid_t::fromJsonValue(QJsonValue(1.5)), ucgid_t(0));
    EXPECT_EQ(ucgid_t::fromJsonValue(QJsonValue(QStringLiteral("7"))), ucgid_t(0));

    // The largest id shows that the text is unsigned; read as signed it would be -1.
    EXPECT_EQ(toArg(ucgid_t(18446744073709551615ull)), "18446744073709551615");
    QString text;
    {
        // The inner block ends the stream, which flushes its buffer into the text before the
        // comparison.
        QTextStream stream(&text);
        stream << ucgid_t(12);
    }
    EXPECT_EQ(text, "12");
    QString debugText;
    QDebug(&debugText).nospace() << ucgid_t(13);
    EXPECT_EQ(debugText, "13");
}

TEST(Ucgid, BinaryStreamIsSignedSixtyFourBitInStreamOrder)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ucgid_t(0x0102030405060708ull) << ucgid_t(~0ull);
    }
    // QDataStream writes the high byte first unless told otherwise. All bits set has the same
    // bytes whether it is read as signed or unsigned.
    EXPECT_EQ(bytes.toHex(), "0102030405060708ffffffffffffffff");
    QDataStream in(bytes);
    ucgid_t a, b;
    in >> a >> b;
    EXPECT_EQ(a, ucgid_t(0x0102030405060708ull));
    EXPECT_EQ(b, ucgid_t(~0ull));

    QByteArray little;
    QDataStream le(&little, QIODevice::WriteOnly);
    // The id follows the stream's byte order, so the 1 now stands in the first byte.
    le.setByteOrder(QDataStream::LittleEndian);
    le << ucgid_t(1);
    EXPECT_EQ(little.toHex(), "0100000000000000");
}

TEST(SharedTexts, SourceTextsAndScriptErrors)
{
    // The texts are compared to the last character, including the two blanks in the detail text
    // and the blank that ends each prefix.
    EXPECT_EQ(kDefaultStatusMessage(), "Important system software is now being installed on your computer...");
    EXPECT_EQ(kDefaultStatusMessageDetail(),
              "Do not shut down your computer.  It will automatically reboot when the installation is complete.");
    EXPECT_EQ(enterpriseAppPrefix(), "iOS Enterprise - ");
    EXPECT_EQ(hostedMediaPrefix(), "iOS Document - ");
    EXPECT_EQ(wingetPrefix(), "Winget - ");
    EXPECT_EQ(DEFAULT_INITIAL_REVISION_NAME(), "Initial Revision");

    // 0 and 210 count as success. The neighbours 209 and 211 are errors, so 210 is a single value
    // and not the edge of a range.
    for (int code : {0, 210})
        EXPECT_FALSE(scriptHasError(code)) << code;
    for (int code : {1, -1, 209, 211, 255})
        EXPECT_TRUE(scriptHasError(code)) << code;
}
