/*
 * Converts the registry-diff header, either in place or word by word from a stream, which does the
 * byte order itself.
 */
#include "core/foundation/records/HXRegDiffHeader.h"

using namespace HX::records;

namespace {
// Zero-based word index: 5 * 4 gives byte 20.
constexpr int kMarkerWord = 5; // bytes 20-23
}

void HXRegDiffHeader::ntoh()
{
    if (startsWithMagic(this, "HXrD"))
        swapWordsExcept(*this, kMarkerWord);
}

void HXRegDiffHeader::hton()
{
    swapWordsExcept(*this, kMarkerWord);
}

QDataStream& operator>>(QDataStream& s, HXRegDiffHeader& r)
{
    return readAllWords(s, r);
}
