/*
 * Covers reading a version out of free text, printing it, packing it into 32 bits and comparing
 * it. Most checks are tables whose row name is put into the failure message through SCOPED_TRACE.
 * Parsing and printing are tied together by a round trip, while the default object and the source
 * folder are checked against this very build.
 */
#include "core/foundation/HalvexVersion.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// One input text with the parts and revision it must give. The build tag has no column because
// parsing leaves it empty.
struct ParseCase {
    const char* name;
    const char* text;
    unsigned major, minor, patch;
    const char* revision;
};

// At least two parts are needed, so "17" gives zeros throughout, while a missing patch is 0. Each
// number is converted by itself: 4294967296 is one more than 32 bits hold and becomes 0, yet the
// minor 1 behind it is kept. A revision counts only in lower-case hex and directly after the
// matched version, so the "(ff)" that follows the second version is ignored.
const ParseCase kParseCases[] = {
    {"full", "17.0.1 (2bb92c32)", 17, 0, 1, "2bb92c32"},
    {"two parts inside text", "version 5.2 beta", 5, 2, 0, ""},
    {"capital hex is no revision", "17.0.1 (2BB92C32)", 17, 0, 1, ""},
    {"one part only", "17", 0, 0, 0, ""},
    {"empty", "", 0, 0, 0, ""},
    {"major overflows 32 bits", "4294967296.1", 0, 1, 0, ""},
    {"largest 32-bit numbers", "4294967295.4294967295.4294967295", 4294967295u, 4294967295u, 4294967295u, ""},
    {"revision without blank", "1.2.3(abc)", 1, 2, 3, "abc"},
    {"first match counts", "a 1.2.3 b 4.5.6 (ff)", 1, 2, 3, ""},
    {"trailing dot", "3.4.", 3, 4, 0, ""},
};

TEST(HalvexVersionTest, ParsesTable)
{
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.name);
        const HalvexVersion v(QString::fromUtf8(c.text));
        EXPECT_EQ(v.part(HalvexVersion::Major), c.major);
        EXPECT_EQ(v.part(HalvexVersion::Minor), c.minor);
        EXPECT_EQ(v.part(HalvexVersion::Patch), c.patch);
        EXPECT_EQ(v.revision(), QString::fromUtf8(c.revision));
        EXPECT_TRUE(v.buildTag().isEmpty());
    }
}

TEST(HalvexVersionTest, PartOutsideTheEnumerationIsZero)
{
    const HalvexVersion v(1, 2, 3, QString(), QString());
    // The named parts are Major, Minor and Patch, and 3 matches none of them.
    EXPECT_EQ(v.part(static_cast<HalvexVersion::Part>(3)), 0u);
}

// Tied to the values built in: a change of version, revision, tag or year fails here until these
// literals follow.
TEST(HalvexVersionTest, DefaultIsTheBuildVersion)
{
    const HalvexVersion v;
    EXPECT_EQ(v.toString(4), QStringLiteral("17.0.1 (2bb92c32)"));
    EXPECT_EQ(v.buildTag(), QStringLiteral("1701_tc1"));
    EXPECT_EQ(HalvexVersion::copyrightYear(), 2026);
}

TEST(HalvexVersionTest, PrintsOneToFourParts)
{
    const HalvexVersion v(17, 0, 1, QStringLiteral("2bb92c32"), QString());
    // Counts outside 1 to 4 are clamped: 0 prints like 1 and 9 like 4. The fourth part is the
    // revision, whose brackets are printed even when it is empty.
    const struct {
        int parts;
        const char* text;
    } rows[] = {{0, "17"}, {1, "17"}, {2, "17.0"}, {3, "17.0.1"}, {4, "17.0.1 (2bb92c32)"}, {9, "17.0.1 (2bb92c32)"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.parts);
        EXPECT_EQ(v.toString(r.parts), QString::fromUtf8(r.text));
    }
    EXPECT_EQ(HalvexVersion(1, 2, 3, QString(), QString()).toString(4), QStringLiteral("1.2.3 ()"));
}

TEST(HalvexVersionTest, PrintedFormParsesBack)
{
    const HalvexVersion v(17, 0, 1, QStringLiteral("2bb92c32"), QString());
    // Equality includes the revision, so this also shows that the bracketed part survives the
    // trip.
    EXPECT_EQ(HalvexVersion(v.toString(4)), v);
    EXPECT_EQ(HalvexVersion(QStringLiteral("version 5.2 beta")).toString(3), QStringLiteral("5.2.0"));
}

TEST(HalvexVersionTest, PacksTable)
{
    // The major part is shifted by 24 bits, the minor by 16 and the patch by 8, and the results
    // are added: 17.0.1 gives 285212672 + 256 = 285212928. Adding lets a part above 255 carry, so
    // minor 256 turns major 17 into 18, and 255 with minor 256 wraps to 0. A part count below 1
    // acts like 1.
    const struct {
        const char* name;
        unsigned major, minor, patch;
        int parts;
        uint32_t packed;
    } rows[] = {
        {"three parts", 17, 0, 1, 3, 285212928u},
        {"two parts", 17, 0, 1, 2, 285212672u},
        {"one part", 17, 3, 1, 1, 0x11000000u},
        {"zero parts", 17, 3, 1, 0, 0x11000000u},
        {"minor 256 carries into major", 17, 256, 0, 2, 0x12000000u},
        {"patch 256 carries into minor", 1, 2, 256, 3, 0x01030000u},
        {"major above 255 loses high bits", 0x101, 0, 0, 3, 0x01000000u},
        {"sum wraps", 255, 256, 0, 2, 0x00000000u},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(HalvexVersion(r.major, r.minor, r.patch, QString(), QString()).toBCD(r.parts), r.packed);
    }
}

TEST(HalvexVersionTest, ComparesTable)
{
    const auto v = [](unsigned a, unsigned b, unsigned c, const char* rev = "", const char* tag = "") {
        return HalvexVersion(a, b, c, QString::fromUtf8(rev), QString::fromUtf8(tag));
    };
    // Equality looks at the revision and ordering does not. Two versions that differ just in
    // revision are therefore unequal with neither one lower, so equality can't be derived from the
    // two order operators. In the unsigned row a signed comparison would read 4294967295 as -1 and
    // reverse the result.
    const struct {
        const char* name;
        HalvexVersion left, right;
        bool equal, less, greater;
    } rows[] = {
        {"same", v(17, 0, 1, "a"), v(17, 0, 1, "a"), true, false, false},
        {"revisions differ", v(17, 0, 1, "a"), v(17, 0, 1, "b"), false, false, false},
        {"revision case matters", v(17, 0, 1, "a"), v(17, 0, 1, "A"), false, false, false},
        {"build tag ignored", v(17, 0, 1, "a", "x"), v(17, 0, 1, "a", "y"), true, false, false},
        {"patch lower", v(17, 0, 1), v(17, 0, 2), false, true, false},
        {"minor beats patch", v(17, 1, 0), v(17, 0, 9), false, false, true},
        {"major beats minor", v(16, 9, 9), v(17, 0, 0), false, true, false},
        {"unsigned order", v(4294967295u, 0, 0), v(1, 0, 0), false, false, true},
        {"revision ignored in order", v(1, 0, 0, "ff"), v(1, 0, 1, "00"), false, true, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.left == r.right, r.equal);
        EXPECT_EQ(r.left != r.right, !r.equal);
        EXPECT_EQ(r.left < r.right, r.less);
        EXPECT_EQ(r.left > r.right, r.greater);
    }
}

TEST(HalvexVersionTest, SourceDirIsThisTree)
{
    EXPECT_TRUE(QDir(HalvexSourceDir()).exists(QStringLiteral("core/foundation/HalvexVersion.h")));
}

} // namespace
