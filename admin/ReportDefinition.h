#pragma once
// The server's report definition with its schedule read and written as a ScheduleData instead
// of a plain map. Adds no member; every other key and accessor of the record stays.

#include "admin/ScheduleData.h"
#include "model/HXIReportDefinition.h"

class ReportDefinition : public HXIReportDefinition {
public:
    // Stores the schedule's map under "schedule".
    void setSchedule(const ScheduleData& schedule);
    // "schedule" read through ScheduleData::fromVariant: six "*" when the key is absent.
    ScheduleData getSchedule() const;
};
