// The catalogue's order and the category tree the sidebar shows.
#include "portal/src/screens/home/CatalogueRules.h"

#include <gtest/gtest.h>

namespace {

// Without a category id the fileset belongs to no category and adds nothing to the tree.
FilesetModel fileset(const QString& title, FilesetType type, FilesetStatus status,
                     std::optional<qint64> categoryId = std::nullopt)
{
    FilesetModel model;
    model.title = title;
    model.type = type;
    model.categoryId = categoryId;
    model.installationStatus = std::make_shared<FilesetInstallationStatusModel>();
    model.installationStatus->status = status;
    return model;
}

// A category without a parent is a root of the tree.
FilesetCategoryModel category(qint64 id, const QString& name, std::optional<qint64> parent = std::nullopt)
{
    FilesetCategoryModel model;
    model.id = id;
    model.name = name;
    model.parentId = parent;
    return model;
}

// Reduces a list to its titles in order, so a failed comparison prints readable names.
QStringList titles(const QList<FilesetModel>& filesets)
{
    QStringList out;
    for (const auto& f : filesets)
        out << f.title;
    return out;
}

QStringList names(const QList<FilesetCategoryModel>& categories)
{
    QStringList out;
    for (const auto& c : categories)
        out << c.name;
    return out;
}

struct SortCase {
    FilesetStatus updateStatus;
    QStringList expected;
};

class CatalogueOrder : public testing::TestWithParam<SortCase> {};

// The update has the last title in the alphabet, so its place shows whether the status lifted it
// to the top. "alpha" before "Beta" needs a comparison without case, as a plain one puts capitals
// first.
TEST_P(CatalogueOrder, NotInstalledUpdatesComeFirstThenTitlesIgnoringCase)
{
    QList<FilesetModel> list{fileset("Beta", FilesetType::app, FilesetStatus::notInstalled),
                             fileset("Zeta update", FilesetType::update, GetParam().updateStatus),
                             fileset("alpha", FilesetType::app, FilesetStatus::installed)};
    sortCatalogue(list);
    EXPECT_EQ(titles(list), GetParam().expected);
}

// A failed installation still counts as not installed, so the update stays on top. A failed,
// requested or pending uninstallation counts as installed, and the title alone decides.
INSTANTIATE_TEST_SUITE_P(
    UpdateStatus, CatalogueOrder,
    testing::Values(SortCase{FilesetStatus::notInstalled, {"Zeta update", "alpha", "Beta"}},
                    SortCase{FilesetStatus::installationError, {"Zeta update", "alpha", "Beta"}},
                    SortCase{FilesetStatus::installed, {"alpha", "Beta", "Zeta update"}},
                    SortCase{FilesetStatus::uninstallationError, {"alpha", "Beta", "Zeta update"}},
                    SortCase{FilesetStatus::pendingUninstallation, {"alpha", "Beta", "Zeta update"}},
                    SortCase{FilesetStatus::uninstallationRequestSent, {"alpha", "Beta", "Zeta update"}}));

// Sorting needs a comparison whose sign flips when the arguments are swapped, so both directions
// are checked. The update has the later title, "b", so only its type and status can put it first.
TEST(CatalogueOrder, ComparesAntisymmetricallyAndEqualTitlesAreEqual)
{
    const auto update = fileset("b", FilesetType::update, FilesetStatus::notInstalled);
    const auto app = fileset("a", FilesetType::app, FilesetStatus::notInstalled);
    EXPECT_LT(sortNotInstalledUpdatesToTheTop(update, app), 0);
    EXPECT_GT(sortNotInstalledUpdatesToTheTop(app, update), 0);
    // Titles that differ only in case give 0 even though type and status differ, because neither
    // side is an update waiting to be installed.
    EXPECT_EQ(sortNotInstalledUpdatesToTheTop(fileset("Same", FilesetType::app, FilesetStatus::installed),
                                              fileset("same", FilesetType::book, FilesetStatus::notInstalled)),
              0);
}

// Only category 2 is used by a fileset. Its parent 1 is kept so that the path from the root stays
// complete, while 3 and 4 have no fileset and go.
TEST(CategoryTree, KeepsUsedCategoriesWithTheirAncestorsOnly)
{
    const QList<FilesetCategoryModel> all{category(1, "Software"), category(2, "Tools", 1), category(3, "Empty"),
                                          category(4, "Unused child", 1)};
    const auto tree = trimCategories(all, {fileset("x", FilesetType::app, FilesetStatus::notInstalled, 2),
                                           fileset("y", FilesetType::app, FilesetStatus::notInstalled)});
    ASSERT_EQ(tree.rootCategories.keys(), QList<qint64>{1});
    EXPECT_EQ(tree.rootCategories[1].subcategories.keys(), QList<qint64>{2});
    // This map is flat: it holds every kept category by id, at any depth, and its entries carry
    // their subcategories too.
    EXPECT_EQ(tree.usedCategories.keys(), (QList<qint64>{1, 2}));
    EXPECT_EQ(tree.usedCategories[1].subcategories.keys(), QList<qint64>{2});
}

// Category 5 names parent 99, which is not in the list, so it becomes a root and its fileset stays
// reachable. Id 42 has no category at all, and no entry is made up for it.
TEST(CategoryTree, UnknownCategoryIsDroppedAndUnknownParentMakesARoot)
{
    const QList<FilesetCategoryModel> all{category(5, "Orphan", 99), category(6, "Known")};
    const auto tree = trimCategories(all, {fileset("a", FilesetType::app, FilesetStatus::notInstalled, 5),
                                           fileset("b", FilesetType::app, FilesetStatus::notInstalled, 42),
                                           fileset("c", FilesetType::app, FilesetStatus::notInstalled, 6)});
    EXPECT_EQ(tree.rootCategories.keys(), (QList<qint64>{5, 6}));
    EXPECT_FALSE(tree.usedCategories.contains(42));
}

// Each category is the other's parent, so a walk up the ancestors never meets a root. It has to
// stop at a category already seen, and both are then kept.
TEST(CategoryTree, ParentLoopInTheDaemonListEnds)
{
    const QList<FilesetCategoryModel> all{category(1, "A", 2), category(2, "B", 1)};
    const auto tree = trimCategories(all, {fileset("a", FilesetType::app, FilesetStatus::notInstalled, 1)});
    EXPECT_EQ(tree.usedCategories.size(), 2);
}

TEST(CategoryTree, LevelsSortByLowerCaseName)
{
    // The map is ordered by id, which would put "beta" first; the sorted list has to follow the
    // names instead.
    QMap<qint64, FilesetCategoryModel> level{{1, category(1, "beta")}, {2, category(2, "Alpha")}, {3, category(3, "alpha2")}};
    EXPECT_EQ(names(sortCategories(level)), (QStringList{"Alpha", "alpha2", "beta"}));
}

} // namespace
