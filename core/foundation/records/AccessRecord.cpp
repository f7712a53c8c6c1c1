#include "core/foundation/records/AccessRecord.h"

#include "core/foundation/records/RecordStream.h"

void ntoh_AccessRecord(AccessRecord& record)
{
    HX::records::swapWords(record);
}

void hton_AccessRecord(AccessRecord& record)
{
    HX::records::swapWords(record);
}
