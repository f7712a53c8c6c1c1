#pragma once
// Owner, group and POSIX mode of an item in a fileset container record: four 32-bit words.

#include <QtGlobal>

struct AccessRecord {
    quint32 owner = 0;       // user id
    quint32 group = 0;       // group id
    quint32 permissions = 0; // POSIX permission bits
    quint32 extra = 0;       // carried, not interpreted
    bool operator==(const AccessRecord&) const = default;
};
static_assert(sizeof(AccessRecord) == 16);

void ntoh_AccessRecord(AccessRecord& record);
void hton_AccessRecord(AccessRecord& record);
