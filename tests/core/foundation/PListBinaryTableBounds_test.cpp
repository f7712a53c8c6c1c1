// A binary property list's offset table lies between its objects and its trailer: a table that
// starts anywhere inside the trailer, or at its end, is refused whatever object count the
// trailer names, before anything is set aside for the objects.
#include "core/foundation/PListDocument.h"

#include "support/BinaryPListBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using hxtest::BinaryPListBuilder;

constexpr std::uint64_t kTrailer = 32;

// {"a": true}: three objects, the table where the builder puts it unless told where it starts
// (counted back from the document's end) and how many objects the trailer names.
QByteArray document(std::optional<std::uint64_t> tableFromTheEnd = std::nullopt,
                    std::optional<std::uint64_t> objectCount = std::nullopt)
{
    BinaryPListBuilder b;
    const int top = b.addDict({std::uint64_t(b.addAscii("a"))}, {std::uint64_t(b.addBool(true))});
    const auto size = std::uint64_t(b.build(top).size());
    if (tableFromTheEnd)
        b.offsetTableOffset = size - *tableFromTheEnd;
    if (objectCount)
        b.objectCount = *objectCount;
    return b.build(top);
}

TEST(PListBinaryTableBounds, ATableInsideTheTrailerOrAtItsEndIsRefused)
{
    ASSERT_EQ(PListDocument(document()).map(), (QVariantMap{{"a", true}})) << "the document as built is read";
    struct Row {
        const char* name;
        std::uint64_t tableFromTheEnd;
        std::uint64_t objectCount;
    };
    const Row rows[] = {
        {"at the trailer's first byte", kTrailer, 3},
        {"one byte into the trailer", kTrailer - 1, 3},
        {"one byte into the trailer, the largest count", kTrailer - 1, 0xFFFFFFFFu},
        {"at the last byte, the largest count", 1, 0xFFFFFFFFu},
        {"at the end", 0, 3},
        {"at the end, the largest count", 0, 0xFFFFFFFFu},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(PListDocument(document(row.tableFromTheEnd, row.objectCount)).map().isEmpty()) << row.name;
}

} // namespace
