#include "admin/ReportDefinition.h"

void ReportDefinition::setSchedule(const ScheduleData& schedule)
{
    HXIReportDefinition::setSchedule(schedule.toVariant());
}

ScheduleData ReportDefinition::getSchedule() const
{
    return ScheduleData::fromVariant(HXIReportDefinition::getSchedule());
}
