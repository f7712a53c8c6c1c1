#pragma once
// Owner, group and POSIX mode of an item in a fileset container record: four 32-bit words. An
// all-zero record means the item carries no access information.

#include <QtGlobal>

struct AccessRecord {
    quint32 uid = 0;      // owner user id
    quint32 gid = 0;      // owner group id
    quint32 mode = 0;     // POSIX permission bits, set-id and sticky bits included
    quint32 reserved = 0; // carried, never used
    bool operator==(const AccessRecord&) const = default;
};
static_assert(sizeof(AccessRecord) == 16);

// The name fileset items use for it.
using accessRecord = AccessRecord;

void ntoh_AccessRecord(AccessRecord& record);
void hton_AccessRecord(AccessRecord& record);
