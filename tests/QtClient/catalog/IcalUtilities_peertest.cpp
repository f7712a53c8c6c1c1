// Schedule windows against an independent reading of the same calendars: python3's icalendar
// and dateutil, by RFC 5545's rules. Rows where the daemon deliberately reads a calendar
// otherwise (DURATION-only events never run, an all-day event runs on its first date only, a
// VEVENT without its VCALENDAR never runs) are marked and expect the opposite answer there.
#include "support/TestRoot.h"

#include "QtClient/catalog/IcalUtilities.h"

#include "core/foundation/ProcessFlags.h"

#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* kZone = "America/New_York";

enum class Oracle { Same, Differs, NotAsked };

QByteArray calendar(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

QByteArray event(const QByteArray& lines) { return "BEGIN:VEVENT\r\nUID:x\r\n" + lines + "END:VEVENT\r\n"; }


qint64 inZone(const char* local)
{
    QDateTime t = QDateTime::fromString(QLatin1String(local), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.setTimeZone(QTimeZone(kZone));
    return t.toSecsSinceEpoch();
}

int oracle(const QByteArray& ics, qint64 when)
{
    QProcess python;
    python.start(QStringLiteral(HX_PYTHON3), {hxtest::testDataPath(QStringLiteral("QtClient/testdata/ical_oracle.py")),
                                              QLatin1String(kZone), QString::number(when)});
    python.write(ics);
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return -1;
    return python.readAllStandardOutput().trimmed() == "1" ? 1 : 0;
}

class IcalUtilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TZ");
        m_oldTz = old ? QByteArray(old) : QByteArray();
        m_hadTz = old != nullptr;
        // Floating times are read on the machine's wall clock: fix it to one zone with DST.
        setenv("TZ", kZone, 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_oldTz.constData(), 1);
        else
            unsetenv("TZ");
        tzset();
        setUnitTestCurrentTime(0);
    }
    QByteArray m_oldTz;
    bool m_hadTz = false;
};

TEST_F(IcalUtilities, WindowsAgainstIcalendarAndDateutil)
{
    const QByteArray floating = event("DTSTART:20260105T090000\r\nDTEND:20260105T170000\r\n");
    const QByteArray weekly = event("DTSTART:20260105T090000\r\nDTEND:20260105T170000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\n");
    const QByteArray utc = event("DTSTART:20260105T140000Z\r\nDTEND:20260105T150000Z\r\n");
    const QByteArray berlin = event("DTSTART;TZID=Europe/Berlin:20260105T150000\r\nDTEND;TZID=Europe/Berlin:20260105T160000\r\n"
                                    "RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n");
    const QByteArray allDayDaily = event("DTSTART;VALUE=DATE:20260105\r\nDTEND;VALUE=DATE:20260106\r\nRRULE:FREQ=DAILY\r\n");
    const QByteArray threeDays = event("DTSTART;VALUE=DATE:20260105\r\nDTEND;VALUE=DATE:20260108\r\nRRULE:FREQ=WEEKLY\r\n");
    const QByteArray durationOnly = event("DTSTART:20260105T090000\r\nDURATION:PT8H\r\n");
    const QByteArray summer = event("DTSTART:20260706T090000\r\nDTEND:20260706T170000\r\n");

    struct Row {
        const char* name;
        QByteArray ics;
        qint64 now;
        bool allowed;
        Oracle oracle;
    };
    const Row rows[] = {
        {"floating: at the start", calendar(floating), inZone("2026-01-05 09:00:00"), true, Oracle::Same},
        {"floating: at the end, inclusive", calendar(floating), inZone("2026-01-05 17:00:00"), true, Oracle::Same},
        {"floating: one second after", calendar(floating), inZone("2026-01-05 17:00:01"), false, Oracle::Same},
        {"floating: next day", calendar(floating), inZone("2026-01-06 10:00:00"), false, Oracle::Same},
        {"floating in summer time: wall clock", calendar(summer), inZone("2026-07-06 16:30:00"), true, Oracle::Same},
        {"weekly Monday: a later Monday", calendar(weekly), inZone("2026-01-19 12:00:00"), true, Oracle::Same},
        {"weekly Monday: a Tuesday", calendar(weekly), inZone("2026-01-13 12:00:00"), false, Oracle::Same},
        {"weekly Monday: before the first", calendar(weekly), inZone("2025-12-29 12:00:00"), false, Oracle::Same},
        {"weekly Monday: a minute early", calendar(weekly), inZone("2026-01-12 08:59:00"), false, Oracle::Same},
        {"UTC: inside, whatever the local zone", calendar(utc), inZone("2026-01-05 09:30:00"), true, Oracle::Same},
        {"UTC: the same wall clock in UTC is not now", calendar(utc), inZone("2026-01-05 14:30:00"), false, Oracle::Same},
        {"TZID: a Wednesday inside", calendar(berlin), inZone("2026-01-07 09:30:00"), true, Oracle::Same},
        {"TZID: Berlin's wall clock is not local", calendar(berlin), inZone("2026-01-07 15:30:00"), false, Oracle::Same},
        {"all-day daily: late on a later day", calendar(allDayDaily), inZone("2026-01-07 23:59:59"), true, Oracle::Same},
        {"all-day daily: before the start date", calendar(allDayDaily), inZone("2026-01-04 12:00:00"), false, Oracle::Same},
        {"all-day over three days: first day", calendar(threeDays), inZone("2026-01-12 12:00:00"), true, Oracle::Same},
        {"all-day over three days: second day runs only for the oracle", calendar(threeDays),
         inZone("2026-01-13 12:00:00"), false, Oracle::Differs},
        {"DURATION only never runs", calendar(durationOnly), inZone("2026-01-05 10:00:00"), false, Oracle::Differs},
        {"two events, the second running", calendar(event("DTSTART:20250101T000000\r\nDTEND:20250101T010000\r\n") + floating),
         inZone("2026-01-05 12:00:00"), true, Oracle::Same},
        {"a VEVENT without its calendar never runs", floating, inZone("2026-01-05 12:00:00"), false, Oracle::Differs},
        {"not iCalendar at all", "hello", inZone("2026-01-05 12:00:00"), true, Oracle::NotAsked},
        {"empty", QByteArray(), inZone("2026-01-05 12:00:00"), true, Oracle::NotAsked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setUnitTestCurrentTime(static_cast<long>(row.now));
        EXPECT_EQ(HX::IcalUtilities::isScheduleAllowed(row.ics, false), row.allowed);
        if (row.oracle == Oracle::NotAsked)
            continue;
        const int answer = oracle(row.ics, row.now);
        ASSERT_NE(answer, -1) << "oracle failed";
        EXPECT_EQ(answer == 1, row.oracle == Oracle::Same ? row.allowed : !row.allowed);
    }
}

TEST_F(IcalUtilities, UtcFlagComparesFloatingTimesWithTheUtcClock)
{
    const QByteArray ics = calendar(event("DTSTART:20260105T090000\r\nDTEND:20260105T100000\r\n"));
    setUnitTestCurrentTime(static_cast<long>(QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC).toSecsSinceEpoch()));
    EXPECT_TRUE(HX::IcalUtilities::isScheduleAllowed(ics, true));
    EXPECT_FALSE(HX::IcalUtilities::isScheduleAllowed(ics, false));
}

TEST_F(IcalUtilities, NullEventAndEventWithoutTimesAreNotRunning)
{
    EXPECT_FALSE(HX::IcalUtilities::eventIsRunning(nullptr, QDateTime::currentDateTime()));
    EXPECT_FALSE(HX::IcalUtilities::calendarHasRunningEvent(nullptr, QDateTime::currentDateTime()));
    setUnitTestCurrentTime(1767600000);
    EXPECT_FALSE(HX::IcalUtilities::isScheduleAllowed(calendar(event("SUMMARY:no times\r\n")), false));
}

} // namespace
