#include "QtClient/catalog/IcalUtilities.h"

#include "core/foundation/ProcessFlags.h"

#include <libical/ical.h>

#include <memory>

namespace HX {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

QDate dateOf(const icaltimetype& t) { return QDate(t.year, t.month, t.day); }

} // namespace

bool IcalUtilities::isScheduleAllowed(const QByteArray& schedule, bool utc)
{
    if (schedule.isEmpty())
        return true;
    const QDateTime clock = QDateTime::fromSecsSinceEpoch(unitTestCurrentTime());
    const QDateTime now = utc ? clock.toUTC() : clock.toLocalTime();
    // The parser needs a terminated text; the stored bytes carry none.
    const std::string text = schedule.toStdString();
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalparser_parse_string(text.c_str()));
    // A schedule that cannot be parsed does not block the action.
    if (!calendar || !icalcomponent_is_valid(calendar.get()))
        return true;
    return calendarHasRunningEvent(calendar.get(), now);
}

bool IcalUtilities::calendarHasRunningEvent(icalcomponent* calendar, const QDateTime& now)
{
    if (!calendar)
        return false;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (eventIsRunning(event, now))
            return true;
    }
    return false;
}

bool IcalUtilities::eventIsRunning(icalcomponent* event, const QDateTime& now)
{
    if (!event)
        return false;
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY);
    if (!startProperty || !endProperty)
        return false;
    // The component's getters attach the zone of a TZID parameter (from the calendar's
    // VTIMEZONE or libical's built-in zones); the property's own value would stay floating.
    const icaltimetype start = icalcomponent_get_dtstart(event);
    const icaltimetype end = icalcomponent_get_dtend(event);
    const icaldurationtype length = icaltime_subtract(end, start);

    // Floating times are wall-clock times: compare them with now's own wall clock read as UTC.
    const bool zoned = icaltime_get_timezone(start) != nullptr;
    const QDateTime instant = zoned ? now : QDateTime(now.date(), now.time(), Qt::UTC);
    const time_t nowSecs = static_cast<time_t>(instant.toSecsSinceEpoch());
    const QDate today = now.date();

    icalproperty* ruleProperty = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    if (ruleProperty) {
        const icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
        std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, start));
        if (!it)
            return false;
        for (icaltimetype occurrence = icalrecur_iterator_next(it.get()); !icaltime_is_null_time(occurrence);
             occurrence = icalrecur_iterator_next(it.get())) {
            if (isShutdownRequested())
                return false;
            if (icaltime_is_date(occurrence)) {
                // An all-day occurrence runs on its own date only, whatever its DTEND says.
                const QDate date = dateOf(occurrence);
                if (date > today)
                    return false;
                if (date == today)
                    return true;
                continue;
            }
            const icaltimetype occurrenceEnd = icaltime_add(occurrence, length);
            const icaltime_span span = icaltime_span_new(occurrence, occurrenceEnd, 1);
            if (span.start > nowSecs)
                return false;
            if (nowSecs <= span.end)
                return true;
        }
        return false;
    }
    const icaltime_span span = icaltime_span_new(start, end, 1);
    return span.start <= nowSecs && nowSecs <= span.end;
}

} // namespace HX
