#include "admin/ScheduleData.h"

namespace {
const QString kMinute = QStringLiteral("minute");
const QString kHour = QStringLiteral("hour");
const QString kDay = QStringLiteral("day");
const QString kDayOfWeek = QStringLiteral("day_of_week");
const QString kMonth = QStringLiteral("month");
const QString kYear = QStringLiteral("year");
const QString kUnset = QStringLiteral("*");

void registerType()
{
    // Registering again changes nothing; once is enough.
    static const int id = qRegisterMetaType<ScheduleData>("ScheduleData");
    Q_UNUSED(id);
}
} // namespace

ScheduleData::ScheduleData(const QString& minute, const QString& hour, const QString& day, const QString& dayOfWeek,
                           const QString& month, const QString& year)
{
    registerType();
    setMinute(minute);
    setHour(hour);
    setDay(day);
    setDayOfWeek(dayOfWeek);
    setMonth(month);
    setYear(year);
}

ScheduleData ScheduleData::fromVariant(const QVariantMap& map)
{
    ScheduleData schedule;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        schedule.m_map.insert(it.key(), it.value());
    return schedule;
}

QString ScheduleData::field(const QString& key) const
{
    const auto it = m_map.constFind(key);
    return it == m_map.cend() ? kUnset : it->toString();
}

void ScheduleData::setField(const QString& key, const QString& text)
{
    m_map.insert(key, text.isEmpty() ? kUnset : text);
}

QString ScheduleData::minute() const
{
    return field(kMinute);
}

void ScheduleData::setMinute(const QString& text)
{
    setField(kMinute, text);
}

QString ScheduleData::hour() const
{
    return field(kHour);
}

void ScheduleData::setHour(const QString& text)
{
    setField(kHour, text);
}

QString ScheduleData::day() const
{
    return field(kDay);
}

void ScheduleData::setDay(const QString& text)
{
    setField(kDay, text);
}

QString ScheduleData::dayOfWeek() const
{
    return field(kDayOfWeek);
}

void ScheduleData::setDayOfWeek(const QString& text)
{
    setField(kDayOfWeek, text);
}

QString ScheduleData::month() const
{
    return field(kMonth);
}

void ScheduleData::setMonth(const QString& text)
{
    setField(kMonth, text);
}

QString ScheduleData::year() const
{
    return field(kYear);
}

void ScheduleData::setYear(const QString& text)
{
    setField(kYear, text);
}
