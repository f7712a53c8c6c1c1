// Which filesets the catalogue's criteria let through, as a table of catalogue, criteria and
// result; the option rules after a fetch; and the search field's pause.
#include "portal/src/utils/Debounce.h"
#include "portal/src/utils/SearchAndFilter.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using portaltest::waitUntil;

// Builds only the fields the rows filter on. Each fileset gets an installation status object of
// its own, so filesets with different statuses do not overwrite each other through a shared
// pointer.
FilesetModel fileset(qint64 id, const QString& title, FilesetStatus status, FilesetType type = FilesetType::app,
                     std::optional<qint64> categoryId = std::nullopt)
{
    FilesetModel model;
    model.filesetRevisionId = id;
    model.title = title;
    model.type = type;
    model.categoryId = categoryId;
    model.installationStatus = std::make_shared<FilesetInstallationStatusModel>();
    model.installationStatus->status = status;
    return model;
}

// The name is derived from the id, so category 3 is called "c3". Without a parent the model's
// parentId is empty, as for a root.
FilesetCategoryModel category(qint64 id, std::optional<qint64> parent = std::nullopt)
{
    FilesetCategoryModel model;
    model.id = id;
    model.name = QStringLiteral("c%1").arg(id);
    model.parentId = parent;
    return model;
}

// Browsers (1) > Mozilla (2) > Nightly (3); Office (4).
FilesetCategories tree()
{
    // Built from the innermost category outwards: each insert stores the category as it is at that
    // moment, so mozilla must already hold nightly before it goes into browsers.
    FilesetCategoryModel nightly = category(3, 2);
    FilesetCategoryModel mozilla = category(2, 1);
    mozilla.subcategories.insert(3, nightly);
    FilesetCategoryModel browsers = category(1);
    browsers.subcategories.insert(2, mozilla);
    FilesetCategories categories;
    categories.rootCategories.insert(1, browsers);
    categories.rootCategories.insert(4, category(4));
    // usedCategories is flat: all four categories stand in it under their own id, whatever their
    // depth. The rows look up their chosen category here, which is how row "subcategory" finds 2
    // although it is no root.
    for (const auto& c : {browsers, mozilla, nightly, category(4)})
        categories.usedCategories.insert(c.id, c);
    return categories;
}

// Built once, at the first call, then shared by reference. The ids are what the rows list as
// shown. Filesets 4, 6 and 7 have no category, so a category row with a tree must drop them.
const QList<FilesetModel>& catalogue()
{
    static const QList<FilesetModel> list{
        fileset(1, "Firefox (Beta)", FilesetStatus::installed, FilesetType::app, 2),
        fileset(2, "Firefox Nightly", FilesetStatus::pendingInstallation, FilesetType::app, 3),
        fileset(3, "Word", FilesetStatus::installationError, FilesetType::app, 4),
        fileset(4, "macOS 15.2", FilesetStatus::installationRequestSent, FilesetType::update),
        fileset(5, "Handbook", FilesetStatus::notInstalled, FilesetType::book, 1),
        fileset(6, "Wi-Fi beta", FilesetStatus::uninitialized, FilesetType::profile),
        fileset(7, "VPN", FilesetStatus::installed, FilesetType::profile),
    };
    return list;
}

// An empty optional leaves that criterion unset. The order of the ids in shown counts as well,
// because the two lists are compared element by element.
struct Row {
    const char* name;
    std::optional<qint64> category;
    std::optional<FilesetType> type;
    std::optional<FilterStatus> status;
    std::optional<QString> search;
    bool withTree;
    QList<qint64> shown;
};

class FilteredCatalogue : public ::testing::TestWithParam<Row> {};

TEST_P(FilteredCatalogue, ShowsTheRightFilesets)
{
    const Row& row = GetParam();
    SearchAndFilter criteria;
    const FilesetCategories categories = tree();
    // The lookup gives a default-made category for an unknown id, so a row may only name ids 1 to
    // 4.
    if (row.category)
        criteria.category.set(categories.usedCategories.value(*row.category));
    criteria.type.set(row.type);
    criteria.status.set(row.status);
    criteria.search.set(row.search);
    QList<qint64> shown;
    // Without a tree the chosen category is still set, yet the row expects all filesets but 6: a
    // category whose descendants are unknown filters nothing. With the tree, category 1 lets
    // through 5 directly, 1 through Mozilla and 2 through Nightly.
    for (const FilesetModel& model :
         getFilteredFilesets(catalogue(), criteria, row.withTree ? std::optional(categories) : std::nullopt))
        shown.append(model.filesetRevisionId);
    EXPECT_EQ(shown, row.shown);
}

// The criteria are combined with "and". In all_four, "fire" matches filesets 1 and 2, both apps
// below category 1, and only 2 is not installed. The row's name becomes part of the test's name,
// so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Criteria, FilteredCatalogue,
    ::testing::Values(
        // An uninitialised fileset is never shown.
        Row{"nothing_chosen", {}, {}, {}, {}, true, {1, 2, 3, 4, 5, 7}},
        Row{"empty_search_text", {}, {}, {}, QString(""), true, {1, 2, 3, 4, 5, 7}},
        // Brackets taken literally, case ignored, the title only.
        Row{"brackets_literal_any_case", {}, {}, {}, QString("(beta)"), true, {1}},
        Row{"regex_characters_literal", {}, {}, {}, QString("15.2"), true, {4}},
        Row{"dot_is_no_wildcard", {}, {}, {}, QString("15x2"), true, {}},
        Row{"installed_only", {}, {}, FilterStatus::installed, {}, true, {1, 7}},
        Row{"not_installed_takes_pending_failed_and_sent", {}, {}, FilterStatus::notInstalled, {}, true, {2, 3, 4, 5}},
        Row{"category_with_nested_subcategories", 1, {}, {}, {}, true, {1, 2, 5}},
        Row{"subcategory", 2, {}, {}, {}, true, {1, 2}},
        Row{"category_without_a_known_tree", 4, {}, {}, {}, false, {1, 2, 3, 4, 5, 7}},
        Row{"type", {}, FilesetType::profile, {}, {}, true, {7}},
        Row{"all_four", 1, FilesetType::app, FilterStatus::notInstalled, QString("fire"), true, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the chosen type and category through two catalogue updates while a subscriber counts the
// notifications.
TEST(SearchAndFilterOptions, ChosenTypeDroppedWhenTheCatalogueNoLongerHasIt)
{
    SearchAndFilter criteria;
    int redraws = 0;
    const int id = criteria.addSubscriber([&] { ++redraws; });
    criteria.type.set(FilesetType::book);
    EXPECT_EQ(redraws, 1);
    // The new catalogue has no book, so the chosen type is reset, and that reset is the second
    // notification.
    criteria.updateOptions({fileset(1, "A", FilesetStatus::installed, FilesetType::update),
                            fileset(2, "B", FilesetStatus::installed, FilesetType::app),
                            fileset(3, "C", FilesetStatus::installed, FilesetType::profile)},
                           tree());
    EXPECT_FALSE(criteria.type.value().has_value());
    EXPECT_EQ(redraws, 2);
    // The filesets came as update, app, profile; sortTypes puts them in its own order, so the
    // check does not depend on the order of the options.
    EXPECT_EQ(sortTypes(criteria.type.availableOptions()),
              (QList<FilesetType>{FilesetType::app, FilesetType::profile, FilesetType::update}));

    // A category no fileset refers to any more goes too; a set of the same value still redraws.
    criteria.category.set(category(9));
    // This one fileset is an app without a category, and category 9 is not in the tree either, so
    // the choice cannot survive.
    criteria.updateOptions({fileset(1, "A", FilesetStatus::installed)}, tree());
    EXPECT_FALSE(criteria.category.value().has_value());
    // Unsubscribed before the search is set; otherwise that change would be counted too and the
    // total below would be 6.
    criteria.removeSubscriber(id);
    criteria.search.set(QString("x"));
    // Set, reset, set, the absent type reset again (absent counts as unavailable), category reset.
    EXPECT_EQ(redraws, 5);
    EXPECT_FALSE(criteria.areNotEmpty());   // the search text does not count
}

// Debounce is declared after criteria and seen, so it is destroyed before the objects its
// callbacks refer to.
TEST(SearchAndFilterOptions, BurstOfTypingSetsTheSearchOnceAfterThePause)
{
    SearchAndFilter criteria;
    QStringList seen;
    criteria.addSubscriber([&] { seen.append(criteria.search.value().value_or("<none>")); });
    Debounce debounce;
    QElapsedTimer clock;
    clock.start();
    QString typed;
    // Each call carries its own copy of the text so far: "p", "pa", "pag", "page", "pages". Only
    // the last may reach the criteria.
    for (const QChar c : QString("pages")) {
        typed += c;
        debounce.call([&criteria, text = typed] { criteria.search.set(text); });
    }
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }, 5000));
    // The clock started before the first key, so this is a lower bound for the pause; a slow
    // machine only makes the time longer.
    EXPECT_GE(clock.elapsed(), 290);
    // Comparing the whole list also proves that the subscriber was called just once.
    EXPECT_EQ(seen, QStringList{"pages"});
    // A pending change is dropped when the field goes away.
    debounce.call([&] { criteria.search.set(QString("lost")); });
    // False is the wanted result here: the wait must run its full 500 ms without a second entry.
    debounce.dispose();
    EXPECT_FALSE(waitUntil([&] { return seen.size() > 1; }, 500));
}

} // namespace
