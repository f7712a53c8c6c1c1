/*
 * Converts the registry-diff key record in place or from a stream; the index -1 matches no word,
 * so none is left out.
 */
#include "core/foundation/records/HXRegDiffKeyRecord.h"

using namespace HX::records;

void HXRegDiffKeyRecord::ntoh()
{
    if (startsWithMagic(this, "HXrD"))
        swapWordsExcept(*this, -1);
}

void HXRegDiffKeyRecord::hton()
{
    swapWordsExcept(*this, -1);
}

QDataStream& operator>>(QDataStream& s, HXRegDiffKeyRecord& r)
{
    return readAllWords(s, r);
}
