/*
 * Checks the ordering and null test of variants, the conversions between id collections and
 * variant lists, the SQL list text and the time-of-day helpers. Most tests are tables whose rows
 * carry a name that is printed on failure. The ordering tests also pin what happens when the two
 * sides differ in type: numbers and dates are compared by value where both sides can be read as
 * such, otherwise a rank of type categories decides. One test changes the default locale of the
 * process and puts it back at its end.
 */
#include "core/foundation/VariantTools.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

namespace {

// The defaults for case and locale are the usual ones, so a row names them just where it departs
// from them.
struct LessCase {
    const char* name;
    QVariant left;
    QVariant right;
    bool expected;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    bool localeAware = false;
};

} // namespace

TEST(VariantLess, Table)
{
    const QDate jan2(2024, 1, 2);
    // An invalid value sorts after valid ones and is not less than another invalid one, as a
    // strict ordering needs. 4000000000u would be negative as a signed int, so unsigned values
    // need their own comparison. With mixed types, 5 and "10" compare as numbers, although as
    // texts "10" would come first. A bool does not count as a number: true against 0 is decided by
    // category, where bool ranks after number. A date against a date-time string compares by
    // value: 2 January is not less than 1 January, 10:00.
    const std::vector<LessCase> cases = {
        {"invalid left is never less", QVariant(), QVariant(1), false},
        {"invalid on both sides", QVariant(), QVariant(), false},
        {"valid before invalid", QVariant(1), QVariant(), true},
        {"bool false before true", false, true, true},
        {"bool true not before false", true, false, false},
        {"int", -3, 2, true},
        {"long long", qlonglong(5), qlonglong(-5), false},
        {"unsigned compared unsigned", 4000000000u, 1u, false},
        {"unsigned long long max", qulonglong(1), ~qulonglong(0), true},
        {"double", 1.5, 2.25, true},
        {"QChar by code", QChar('a'), QChar('b'), true},
        {"string case-insensitive equal", QStringLiteral("abc"), QStringLiteral("ABC"), false},
        {"string case-sensitive upper first", QStringLiteral("ABC"), QStringLiteral("abc"), true, Qt::CaseSensitive},
        {"date by day", QDate(2024, 1, 1), jan2, true},
        {"time", QTime(1, 0), QTime(2, 0), true},
        {"invalid time first", QTime(), QTime(0, 0), true},
        {"date-time", QDateTime(jan2, QTime(1, 0)), QDateTime(jan2, QTime(2, 0)), true},
        {"int and numeric string", 5, QStringLiteral("10"), true},
        {"numeric string with blanks", QStringLiteral(" 2.5 "), 3, true},
        {"string after number", QStringLiteral("abc"), 1, false},
        {"number before string", 1, QStringLiteral("abc"), true},
        {"int and double", 2, 2.5, true},
        {"bool is no number: category 4 after 3", true, 0, false},
        {"number before bool", 0, true, true},
        {"date and ISO date-time string", jan2, QStringLiteral("2024-01-01T10:00:00"), false},
        {"ISO date-time string and date", QStringLiteral("2024-01-01T10:00:00"), jan2, true},
        {"date and date string", QDate(2023, 5, 1), QStringLiteral("2024-01-01"), true},
        {"date-time before date", QDateTime(QDate(2020, 1, 1), QTime(0, 0)), jan2, true},
        {"date and unreadable string: categories", jan2, QStringLiteral("soon"), true},
        {"time before string", QTime(1, 0), QStringLiteral("x"), true},
        {"list category after string", QVariantList{1}, QStringLiteral("x"), false},
        {"same type lists via meta type", QStringList{"a"}, QStringList{"b"}, true},
    };
    for (const LessCase& c : cases)
        EXPECT_EQ(variantLess(c.left, c.right, c.cs, c.localeAware), c.expected) << c.name;
}

// Dates written in the default locale's own formats compare by their day, whatever the
// language of their day and month names.
TEST(VariantLess, DatesInTheLocalesOwnFormats)
{
    // A default-constructed QLocale is a copy of the current default. It must be restored, since
    // the setting holds for the whole process; the checks use EXPECT, so a failure does not leave
    // before that.
    const QLocale saved;
    struct Row {
        QLocale::Language language;
        QLocale::Country country;
    };
    for (const Row row : {Row{QLocale::German, QLocale::Germany}, Row{QLocale::French, QLocale::France},
                          Row{QLocale::English, QLocale::UnitedStates}}) {
        const QLocale locale(row.language, row.country);
        // The default has to be set before the comparison, because variantLess() is given no
        // locale.
        QLocale::setDefault(locale);
        const QDate day(2024, 3, 5);
        // The short formats have two-digit years, which Qt 6.4 reads as 19xx.
        const QString text = locale.toString(day, QLocale::LongFormat);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(variantLess(QDate(2024, 3, 4), text, Qt::CaseInsensitive, false));
        // This check and the next prove that the text was read as a date. An unreadable text ranks
        // after any date by category, so 6 March would count as less than it and the text would
        // not be less than 6 March; the check with 4 March would pass even then.
        EXPECT_FALSE(variantLess(QDate(2024, 3, 6), text, Qt::CaseInsensitive, false));
        EXPECT_TRUE(variantLess(text, QDate(2024, 3, 6), Qt::CaseInsensitive, false));
    }
    QLocale::setDefault(saved);
}

// "b" and "B" are equal when case is ignored, so neither is less, even with the locale flag set.
TEST(VariantLess, LocaleAwareFlagOnlyForMixedTypes)
{
    // Two strings always go through QString::compare with the case rule.
    EXPECT_FALSE(variantLess(QStringLiteral("b"), QStringLiteral("B"), Qt::CaseInsensitive, true));
    // Two texts of category 6 (byte arrays) fall through to the text comparison.
    EXPECT_TRUE(variantLess(QByteArray("a"), QVariant::fromValue(QStringList{"b"}), Qt::CaseSensitive, true));
}

TEST(IsVariantNull, Table)
{
    struct Case {
        const char* name;
        QVariant value;
        bool expected;
    };
    // Null and empty differ: an empty string or byte array is a value. Invalid dates and times
    // count as null, such as 30 February or 25:00, while midnight and the integer 0 do not. Id 0
    // is null because it converts to an invalid variant.
    const std::vector<Case> cases = {
        {"invalid", QVariant(), true},
        {"null string", QVariant(QString()), true},
        {"empty string", QVariant(QStringLiteral("")), false},
        {"text", QVariant(QStringLiteral("x")), false},
        {"null byte array", QVariant(QByteArray()), true},
        {"empty byte array", QVariant(QByteArray("")), false},
        {"invalid date", QVariant(QDate()), true},
        {"invalid date from parts", QVariant(QDate(2024, 2, 30)), true},
        {"valid date", QVariant(QDate(2024, 2, 29)), false},
        {"invalid time", QVariant(QTime(25, 0)), true},
        {"midnight", QVariant(QTime(0, 0)), false},
        {"null date-time", QVariant(QDateTime()), true},
        {"date-time", QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), false},
        {"integer 0", QVariant(0), false},
        {"typed variant without a value", QVariant(QMetaType::fromType<int>()), true},
        {"null ulonglong from id 0", QVariant(ucgid_t(0)), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isVariantNull(c.value), c.expected) << c.name;
}

TEST(IdLists, Conversions)
{
    // The ids go in unsorted and come out ascending. Id 0 keeps its place as an invalid variant,
    // so the list is as long as the set.
    const QList<QVariant> fromSet = convertIdSetToVariantList({ucgid_t(30), ucgid_t(0), ucgid_t(5), ucgid_t(1ull << 40)});
    ASSERT_EQ(fromSet.size(), 4);
    EXPECT_FALSE(fromSet[0].isValid());
    EXPECT_EQ(fromSet[1], QVariant(qulonglong(5)));
    EXPECT_EQ(fromSet[2], QVariant(qulonglong(30)));
    EXPECT_EQ(fromSet[3], QVariant(qulonglong(1ull << 40)));

    // A vector keeps its order, with the gap for id 0 in the middle.
    const QList<QVariant> fromVector = convertIdVectorToVariantList({ucgid_t(9), ucgid_t(0), ucgid_t(2)});
    EXPECT_EQ(fromVector, (QList<QVariant>{QVariant(qulonglong(9)), QVariant(), QVariant(qulonglong(2))}));

    // Text that is no number and an invalid variant both become id 0, so positions still match the
    // input. 1ull << 63 is above the signed range and must survive.
    const std::vector<ucgid_t> ids = convertVariantListToIdVector(
        {QVariant(7), QVariant(QStringLiteral("12")), QVariant(QStringLiteral("x")), QVariant(), QVariant(qulonglong(1ull << 63))});
    EXPECT_EQ(ids, (std::vector<ucgid_t>{ucgid_t(7), ucgid_t(12), ucgid_t(0), ucgid_t(0), ucgid_t(1ull << 63)}));

    // Unreadable text is not dropped here either: it adds the id 0.
    EXPECT_EQ(adminIDsFromVariantList({QVariant(3), QVariant(QStringLiteral("4")), QVariant(QStringLiteral("y"))}),
              (std::unordered_set<quint32>{3, 4, 0}));
}

TEST(InSQLString, NumbersOnly)
{
    EXPECT_EQ(inSQLString(QStringLiteral("id"), {3}), "id IN (3)");
    // No numbers give an empty text rather than "id IN ()", so a caller has to handle that case
    // before adding it to a statement.
    EXPECT_EQ(inSQLString(QStringLiteral("id"), {}), "");
    const QString many = inSQLString(QStringLiteral("client_id"), {1, 22, 4294967295u});
    ASSERT_TRUE(many.startsWith("client_id IN (")) << many.toStdString();
    ASSERT_TRUE(many.endsWith(")"));
    // "client_id IN (" has 14 characters and the closing bracket is one more, hence size - 15.
    // Sorting makes the check independent of the order in which the numbers were written.
    QStringList numbers = many.mid(14, many.size() - 15).split(',');
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"1", "22", "4294967295"}));
    EXPECT_EQ(many.count(' '), 2) << "no blanks between the numbers";
}

TEST(TimeOfDay, TwelveAndTwentyFourHours)
{
    // The second number of a pair is 0 before noon and 1 from noon on. Hours 0 and 12 both read 12
    // and differ just in that flag. The negative hour passes through unchanged.
    const std::vector<std::pair<int, Time12Hour>> cases = {
        {0, {12, 0}}, {1, {1, 0}}, {11, {11, 0}}, {12, {12, 1}}, {13, {1, 1}}, {23, {11, 1}}, {-2, {-2, 0}},
    };
    for (const auto& [hour, twelve] : cases) {
        EXPECT_EQ(convertFrom24Hour(hour), twelve) << hour;
        // The negative hour is left out of the way back.
        if (hour >= 0) {
            EXPECT_EQ(convertFrom12Hour(twelve), hour) << hour;
        }
    }
    EXPECT_EQ(convertFrom12Hour({12, 0}), 0);
    EXPECT_EQ(convertFrom12Hour({12, 1}), 12);

    EXPECT_EQ(minutesToQTime(90), QTime(1, 30, 0));
    EXPECT_EQ(minutesToQTime(0), QTime(0, 0));
    EXPECT_EQ(minutesToQTime(1439), QTime(23, 59));
    // A day has 24 * 60 = 1440 minutes, so 1439 is the last valid value.
    EXPECT_FALSE(minutesToQTime(1440).isValid());
    EXPECT_FALSE(minutesToQTime(-1).isValid());
    // Seconds are dropped, not rounded: 23 * 60 + 59 = 1439.
    EXPECT_EQ(QTimeToMinutes(QTime(23, 59, 59)), 1439);
    EXPECT_EQ(QTimeToMinutes(QTime(0, 0)), 0);
}
