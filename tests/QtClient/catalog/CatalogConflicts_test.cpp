// Competing revisions of one fileset in the merged manifest: which entry is accepted, how
// the windows of the others are moved or cut, what is recorded as dropped, and what is left
// in the map for the work list.
#include "QtClient/catalog/Catalog.h"

#include "core/foundation/ProcessFlags.h"
#include "support/CatalogTestAccess.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace {

// Times in the rows are offsets from this moment. It has to be nonzero because a 0 in a row stands
// for a time that is not set.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Rows fill this by position, so swapping two members of the same type would still compile and
// change what each row means. For example, {40, 1, 0, 9} is revision 40 of fileset 1 at distance 0
// with association 9.
struct Entry {
    uint revision;
    uint fileset;
    uint distance = 0;
    uint association = 1;
    bool kiosk = false;
    std::int64_t download = 0, activate = 0, passive = 0, del = 0;
    std::vector<std::pair<uint, uint>> dependencies = {}; // (fileset, revision)
};

gpb_client::UserManifestFileset toEntry(const Entry& e)
{
    gpb_client::UserManifestFileset m;
    m.set_revision_id(e.revision);
    m.set_id(e.fileset);
    m.set_distance_to_target(e.distance);
    m.set_association_id(e.association);
    m.set_kiosk(e.kiosk);
    // A time of 0 is not written to the message at all; it reads back as 0, which is what an
    // expectation of {0, 0, 0} relies on.
    if (e.download)
        m.set_download_time(e.download);
    if (e.activate)
        m.set_activate_time(e.activate);
    if (e.passive)
        m.set_passive_time(e.passive);
    if (e.del)
        m.set_delete_time(e.del);
    for (const auto& [fileset, revision] : e.dependencies) {
        auto* d = m.add_dependencies();
        d->set_fileset_id(fileset);
        d->set_fileset_revision_id(revision);
        // The version is fixed, so two rows naming the same fileset and revision agree on the
        // whole dependency.
        d->set_version(1);
    }
    return m;
}

struct Times {
    std::int64_t activate, passive, del;
    bool operator==(const Times&) const = default;
};

// Ranks, dropped records and remaining keys are compared in full, so an unexpected extra entry
// fails the row. Times are checked just for the revisions listed; a row without them says nothing
// about trimming.
struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::map<uint, uint> ranks;                    // accepted revisions
    // When two revisions of one fileset collide, the inner key is the dropped revision itself with
    // false, as in {20, {{20, false}}}. When a dependency's window is too narrow, it is the
    // accepted dependency with true, as in {41, {{40, true}}}.
    std::map<uint, std::map<uint, bool>> dropped;  // revision -> conflictRevisions
    std::vector<uint> left;                        // keys left in the map, ascending
    std::map<uint, Times> times = {};              // trimmed times of some entries
};

class ConflictResolution : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUnitTestCurrentTime(kNow);
        catalog = HX::Catalog::instance();
    }
    // The test clock is process-wide, so it is put back to 0 to keep kNow from reaching tests that
    // run later.
    void TearDown() override { setUnitTestCurrentTime(0); }
    HX::Catalog* catalog = nullptr;
};

// Ranks count down from the number of entries put in, not from the number accepted: with 20 and 21
// competing, 21 gets 2 although 20 is dropped. Smaller distance goes first, then larger
// association, so 12 (1, 9) gets 3, 11 (1, 5) gets 2 and 10 (2, 5) gets 1.
TEST_F(ConflictResolution, AcceptsMovesCutsAndDropsByPriority)
{
    const std::vector<Case> cases = {
        {"empty map", {}, {}, {}, {}},
        {"no shared fileset: all accepted, ranked from the count down in priority order",
         {{10, 1, 2, 5}, {11, 2, 1, 5}, {12, 3, 1, 9}},
         {{12, 3}, {11, 2}, {10, 1}},
         {},
         {10, 11, 12}},
        {"two revisions of one fileset, no times: the smaller distance wins",
         {{20, 1, 1, 7}, {21, 1, 0, 8}},
         {{21, 2}},
         {{20, {{20, false}}}},
         {21}},
        {"at equal distance the larger association wins",
         {{20, 1, 0, 7}, {21, 1, 0, 8}},
         {{21, 2}},
         {{20, {{20, false}}}},
         {21}},
        {"a dropped entry stays when another entry of its association was accepted",
         {{20, 1, 0, 7}, {21, 1, 0, 8}, {22, 2, 0, 7}},
         {{21, 3}, {22, 2}},
         {{20, {{20, false}}}},
         {20, 21, 22}},
        {"the same revision of a common dependency is no conflict",
         {{30, 1, 0, 1, false, 0, 0, 0, 0, {{9, 90}}}, {31, 2, 0, 2, false, 0, 0, 0, 0, {{9, 90}}}},
         {{31, 2}, {30, 1}},
         {},
         {30, 31}},
        {"depending on exactly an accepted revision with the same window changes nothing",
         {{40, 1, 0, 9}, {41, 2, 1, 1, false, 0, 0, 0, 0, {{1, 40}}}},
         {{40, 2}, {41, 1}},
         {},
         {40, 41}},
        {"depending on an accepted revision and covering its window: its times are taken over",
         {{40, 1, 0, 9, false, 0, kNow + 100, kNow + 200, 0}, {41, 2, 1, 1, false, 0, 0, 0, 0, {{1, 40}}}},
         {{40, 2}, {41, 1}},
         {},
         {40, 41},
         {{41, {kNow + 100, kNow + 200, 0}}}},
        {"depending on an accepted revision whose window is wider: dropped with the flag true",
         {{40, 1, 0, 9}, {41, 2, 1, 1, false, 0, kNow + 100, 0, 0, {{1, 40}}}},
         {{40, 2}},
         {{41, {{40, true}}}},
         {40}},
        {"a lower entry that never ends moves behind an accepted one that ends",
         {{50, 1, 0, 1, false, 0, 0, kNow + 500, 0}, {51, 1, 1, 2}},
         {{50, 2}, {51, 1}},
         {},
         {50, 51},
         {{51, {kNow + 501, 0, 0}}}},
        {"an accepted entry 29 s ahead: both stay as they are",
         {{60, 1, 0, 1, false, 0, kNow + 29, 0, 0}, {61, 1, 1, 2}},
         {{60, 2}, {61, 1}},
         {},
         {60, 61},
         {{61, {0, 0, 0}}}},
        {"an accepted entry 30 s ahead: the lower one ends 2 s (passive) and 1 s (delete) before",
         {{60, 1, 0, 1, false, 0, kNow + 30, 0, 0}, {61, 1, 1, 2}},
         {{60, 2}, {61, 1}},
         {},
         {60, 61},
         {{61, {0, kNow + 28, kNow + 29}}}},
        {"a portal entry inside a higher window is neither accepted nor recorded, and stays",
         {{70, 1, 0, 1}, {71, 1, 1, 2, true}},
         {{70, 2}},
         {},
         {70, 71}},
        {"two portal entries: the lower takes the higher one's activate and delete times, keeps its passive",
         {{80, 1, 0, 1, true, 0, kNow + 10, 0, kNow + 100}, {81, 1, 1, 2, true, 0, 0, kNow + 300, 0}},
         {{80, 2}, {81, 1}},
         {},
         {80, 81},
         {{81, {kNow + 10, kNow + 300, kNow + 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows work on the same catalog, and revisions 20 and 21 occur in three of them, so
        // results of the previous row must be gone before the next one is judged.
        CatalogTestAccess::revisionRanks(*catalog).clear();
        CatalogTestAccess::droppedInConflictRevisions(*catalog).clear();
        HX::Catalog::ManifestMap map;
        for (const Entry& e : c.entries)
            map.insert(e.revision, toEntry(e));
        // The map is changed in place: windows are trimmed in its entries and some dropped entries
        // are taken out, which is why it is inspected again below.
        catalog->resolveConflictingActivationPeriods(map);

        std::map<uint, uint> ranks;
        for (auto it = CatalogTestAccess::revisionRanks(*catalog).cbegin(); it != CatalogTestAccess::revisionRanks(*catalog).cend(); ++it)
            ranks[it.key()] = it.value();
        EXPECT_EQ(ranks, c.ranks);
        std::map<uint, std::map<uint, bool>> dropped;
        for (auto it = CatalogTestAccess::droppedInConflictRevisions(*catalog).cbegin(); it != CatalogTestAccess::droppedInConflictRevisions(*catalog).cend();
             ++it)
            for (auto f = it->conflictRevisions.cbegin(); f != it->conflictRevisions.cend(); ++f)
                dropped[it.key()][f.key()] = f.value();
        EXPECT_EQ(dropped, c.dropped);
        // Being left in the map is not the same as being accepted: 71 stays without a rank, and so
        // does 20 when 22 keeps its association alive.
        std::vector<uint> left(map.keyBegin(), map.keyEnd());
        EXPECT_EQ(left, c.left);
        for (const auto& [revision, times] : c.times) {
            // This has to come before the lookup, because operator[] would insert a default entry
            // for a missing key, and its zero times would satisfy the {0, 0, 0} expected for 61.
            ASSERT_TRUE(map.contains(revision));
            const auto& m = map[revision];
            // The extra parentheses keep the commas inside the braces from being read as
            // separators of macro arguments.
            EXPECT_EQ((Times{m.activate_time(), m.passive_time(), m.delete_time()}), times) << revision;
        }
    }
}

TEST_F(ConflictResolution, RecordsTheWindowFromBeforeATrimSoALaterEntryIsJudgedByIt)
{
    // 90 is accepted; 91 (never ends) is moved behind it, but its recorded window is its
    // untrimmed one (now .. never), so 92 of the same fileset as 91 lies inside it and drops.
    HX::Catalog::ManifestMap map;
    map.insert(90, toEntry({90, 1, 0, 3, false, 0, 0, kNow + 500, 0}));
    map.insert(91, toEntry({91, 1, 1, 3}));
    // This window starts at kNow + 200, ahead of the trimmed start of 91 at kNow + 501. Measured
    // against the trimmed window it would stick out at the front, so its being dropped shows which
    // window was used.
    map.insert(92, toEntry({92, 1, 2, 3, false, 0, kNow + 200, kNow + 2000, 0}));
    catalog->resolveConflictingActivationPeriods(map);
    // Confirms that the trim really took place, one second after 90 ends at kNow + 500; without it
    // the checks below would prove nothing about the recorded window.
    EXPECT_EQ(map[91].activate_time(), kNow + 501);
    EXPECT_TRUE(CatalogTestAccess::revisionRanks(*catalog).contains(91));
    EXPECT_FALSE(CatalogTestAccess::revisionRanks(*catalog).contains(92));
    EXPECT_TRUE(CatalogTestAccess::droppedInConflictRevisions(*catalog).contains(92));
}

} // namespace
