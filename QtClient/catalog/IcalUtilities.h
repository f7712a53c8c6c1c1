#pragma once
// Schedule windows: whether an iCalendar text (RFC 5545) has an event running at a moment.
// Only the first DTSTART, DTEND and RRULE of each VEVENT count; DURATION, EXDATE, RDATE and
// the other properties are ignored, so an event that gives its length by DURATION never runs.
// Parsing, recurrence expansion and time arithmetic are libical's. Any thread; nothing cached.

#include <QByteArray>
#include <QDateTime>

struct icalcomponent_impl;

namespace HX {

class IcalUtilities {
public:
    // True for an empty schedule, for a text libical cannot parse, or when one of its events
    // runs now (the local time, or UTC when utc is set), read from the daemon's one clock.
    static bool isScheduleAllowed(const QByteArray& schedule, bool utc);
    // True when one of the calendar's direct VEVENT children runs at now. A lone VEVENT that
    // is not wrapped in a VCALENDAR has no children and never runs.
    static bool calendarHasRunningEvent(icalcomponent_impl* calendar, const QDateTime& now);
    // True when the event (null: not running) or one of its recurrences runs at now.
    static bool eventIsRunning(icalcomponent_impl* event, const QDateTime& now);
};

} // namespace HX
