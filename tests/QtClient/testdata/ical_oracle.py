#!/usr/bin/env python3
"""Independent answer to "is one of this calendar's events running at this moment?", read with
python's icalendar and dateutil by RFC 5545's own rules: an event lasts from DTSTART to DTEND
(or DTSTART + DURATION), an all-day event covers its dates up to DTEND, recurrences follow
RRULE; floating times are the wall clock of the given zone.

usage: ical_oracle.py ZONE EPOCH_SECONDS < calendar.ics      prints 1 or 0
"""
import datetime
import sys
from zoneinfo import ZoneInfo

import icalendar
from dateutil import rrule


def running(event, now_zoned, zone):
    start = event.get('DTSTART')
    if start is None:
        return False
    start = start.dt
    if 'DTEND' in event:
        end = event.get('DTEND').dt
    elif 'DURATION' in event:
        end = start + event.get('DURATION').dt
    else:
        return False
    all_day = not isinstance(start, datetime.datetime)
    if all_day:
        today = now_zoned.date()
        length = end - start
        first = datetime.datetime.combine(start, datetime.time())
    else:
        length = end - start
        first = start
    rule = event.get('RRULE')
    if rule is not None:
        occurrences = rrule.rrulestr(rule.to_ical().decode(), dtstart=first)
    else:
        occurrences = [first]
    for occurrence in occurrences:
        if all_day:
            day = occurrence.date()
            if day > today:
                return False
            if day <= today < day + length:
                return True
            continue
        if occurrence.tzinfo is None:
            now = now_zoned.replace(tzinfo=None)
        else:
            now = now_zoned
        if occurrence > now:
            return False
        if now <= occurrence + length:
            return True
    return False


def main():
    zone = ZoneInfo(sys.argv[1])
    now = datetime.datetime.fromtimestamp(int(sys.argv[2]), tz=zone)
    calendar = icalendar.Calendar.from_ical(sys.stdin.buffer.read())
    events = [calendar] if calendar.name == 'VEVENT' else calendar.walk('VEVENT')
    print(1 if any(running(e, now, zone) for e in events) else 0)


if __name__ == '__main__':
    main()
