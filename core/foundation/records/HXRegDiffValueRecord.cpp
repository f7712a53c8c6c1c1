/*
 * Converts registry-diff value records, brings their older type codes to the Windows numbering and
 * names the types.
 */
#include "core/foundation/records/HXRegDiffValueRecord.h"

using namespace HX::records;

void HXRegDiffValueRecord::ntoh()
{
    if (startsWithMagic(this, "HXrD"))
        swapWordsExcept(*this, -1);
}

void HXRegDiffValueRecord::hton()
{
    swapWordsExcept(*this, -1);
}

// Needs the record in host order, since both the marker and the type are compared as numbers.
// Repeating the call changes nothing, as no result is itself an older code.
void HXRegDiffValueRecord::convertOldValueType()
{
    if (isVersion2())
        return;
    switch (valueType) {
    // Without this step an older 11, a string, would be named REG_QWORD, which is what 11 means in
    // the Windows numbering.
    case 11: valueType = 1; break;
    case 22: valueType = 4; break;
    case 33: valueType = 3; break;
    case 44: valueType = 7; break;
    case 55: valueType = 2; break;
    default: break;
    }
}

QDataStream& operator>>(QDataStream& s, HXRegDiffValueRecord& r)
{
    return readAllWords(s, r);
}

QString getStringForRegistryValueType(quint32 type)
{
    switch (type) {
    case 1: return QStringLiteral("REG_SZ");
    case 2: return QStringLiteral("REG_EXPAND_SZ");
    case 3: return QStringLiteral("REG_BINARY");
    case 4: return QStringLiteral("REG_DWORD");
    case 6: return QStringLiteral("REG_LINK");
    case 7: return QStringLiteral("REG_MULTI_SZ");
    case 11: return QStringLiteral("REG_QWORD");
    default: return QStringLiteral("Unknown");
    }
}
