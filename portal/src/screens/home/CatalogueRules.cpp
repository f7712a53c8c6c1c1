/*
 * Orders the catalogue's filesets and builds the category tree that belongs to them.
 * trimCategories starts from the filesets, climbs from their categories to the top, then rebuilds
 * the tree downwards from the categories met on the way. Its result holds the same nodes twice,
 * nested under the roots and flat by id. Faulty parent links are logged and the affected category
 * is moved to the top level, so no category in use is dropped for them.
 */
#include "portal/src/screens/home/CatalogueRules.h"

#include "portal/src/utils/PrefixLogger.h"

#include <QSet>

#include <algorithm>
#include <functional>

// A fileset whose removal is pending, requested or failed still counts as installed, so such an
// update is not lifted to the top of the list.
bool _isInstalled(FilesetStatus status)
{
    switch (status) {
    case FilesetStatus::installed:
    case FilesetStatus::pendingUninstallation:
    case FilesetStatus::uninstallationRequestSent:
    case FilesetStatus::uninstallationError:
        return true;
    default:
        return false;
    }
}

bool _isNotInstalledUpdate(const FilesetModel& fileset)
{
    return fileset.type == FilesetType::update && !_isInstalled(fileset.status());
}

// Negative puts a first, positive b, zero leaves them equal. A not installed update "Zebra" comes
// before an ordinary fileset "Anchor"; within the same group the lowercased titles decide, so
// "anchor" and "Anchor" are equal.
int sortNotInstalledUpdatesToTheTop(const FilesetModel& a, const FilesetModel& b)
{
    const bool aUpdate = _isNotInstalledUpdate(a);
    const bool bUpdate = _isNotInstalledUpdate(b);
    if (aUpdate && !bUpdate)
        return -1;
    if (bUpdate && !aUpdate)
        return 1;
    // Code unit order, not the locale's.
    return a.title.toLower().compare(b.title.toLower(), Qt::CaseSensitive);
}

void sortCatalogue(QList<FilesetModel>& filesets)
{
    // A stable sort keeps filesets that compare equal in their incoming order, so they do not swap
    // places between refreshes of the same list.
    std::stable_sort(filesets.begin(), filesets.end(), [](const FilesetModel& a, const FilesetModel& b) {
        return sortNotInstalledUpdatesToTheTop(a, b) < 0;
    });
}

// Example: one fileset in category 5, whose parent 2 has no parent. The climb gives the order 5,
// 2; the only root is 2 with 5 below it, and usedCategories holds both. A category without
// filesets in its subtree does not appear.
FilesetCategories trimCategories(const QList<FilesetCategoryModel>& categories, const QList<FilesetModel>& filesets)
{
    const auto logger = getPrefixLogger(QStringLiteral("[Desktop Home Screen] "));
    QMap<qint64, FilesetCategoryModel> byId;
    // If an id occurs twice in the list, the later entry replaces the earlier.
    for (const auto& category : categories)
        byId.insert(category.id, category);

    QList<qint64> shownOrder;
    QSet<qint64> shown;
    QSet<qint64> walked;
    for (const auto& fileset : filesets) {
        // Filesets without a category are skipped, and each category is climbed from once, which
        // also keeps a missing one from being logged for every fileset in it.
        if (!fileset.categoryId || walked.contains(*fileset.categoryId))
            continue;
        walked.insert(*fileset.categoryId);
        std::optional<qint64> id = fileset.categoryId;
        QSet<qint64> seen;   // a parent loop in the daemon's list must not hang the portal
        while (id && !seen.contains(*id)) {
            seen.insert(*id);
            const auto found = byId.constFind(*id);
            if (found == byId.constEnd()) {
                logger->e(QStringLiteral("Category ID %1 referenced in filesets is missing from categories list.").arg(*id));
                break;
            }
            if (!shown.contains(*id)) {
                shown.insert(*id);
                shownOrder.append(*id);
            }
            id = found->parentId;
        }
    }

    // Children are entered bottom-up so every parent carries its complete subtree.
    QMap<qint64, FilesetCategoryModel> used;
    for (qint64 id : shownOrder) {
        FilesetCategoryModel copy = byId.value(id);
        // Children delivered with the category are dropped, since they may include unused ones;
        // build enters the used ones again.
        copy.subcategories.clear();
        used.insert(id, copy);
    }
    QMap<qint64, qint64> parentOf;
    QList<qint64> roots;
    for (qint64 id : shownOrder) {
        const auto& category = used[id];
        // A category naming itself as parent is treated as a root; otherwise it would be its own
        // child and hang under no root.
        if (!category.parentId || *category.parentId == id) {
            roots.append(id);
        } else if (used.contains(*category.parentId)) {
            // Entered for members of a parent loop too, which therefore do not become roots here
            // and are picked up after the normal tree is built.
            parentOf.insert(id, *category.parentId);
        } else {
            logger->e(QStringLiteral("Missing parent category %1, using root instead").arg(*category.parentId));
            roots.append(id);
        }
    }
    // Returns the node by value with its subtree already complete. path holds the ancestors of the
    // current node, so a loop ends where it would return to one of them.
    std::function<FilesetCategoryModel(qint64, QSet<qint64>&)> build = [&](qint64 id, QSet<qint64>& path) {
        FilesetCategoryModel node = used.value(id);
        path.insert(id);
        for (auto it = parentOf.constBegin(); it != parentOf.constEnd(); ++it) {
            if (it.value() == id && !path.contains(it.key()))
                node.subcategories.insert(it.key(), build(it.key(), path));
        }
        path.remove(id);
        return node;
    };
    FilesetCategories result;
    for (qint64 id : roots) {
        QSet<qint64> path;
        result.rootCategories.insert(id, build(id, path));
    }
    // The shown map carries the same nodes with their children.
    std::function<void(const FilesetCategoryModel&)> collect = [&](const FilesetCategoryModel& node) {
        result.usedCategories.insert(node.id, node);
        for (const auto& child : node.subcategories)
            collect(child);
    };
    for (const auto& root : result.rootCategories)
        collect(root);
    // Categories on a parent loop are reached from no root: they go to the top level.
    for (qint64 id : shownOrder) {
        // With 7 and 8 as each other's parent and 7 met first, 7 becomes a root with 8 below it.
        // collect then records both, so 8 is skipped here and not entered as a second root.
        if (result.usedCategories.contains(id))
            continue;
        logger->e(QStringLiteral("Missing parent category %1, using root instead").arg(used[id].parentId.value_or(id)));
        QSet<qint64> path;
        result.rootCategories.insert(id, build(id, path));
        collect(result.rootCategories[id]);
    }
    return result;
}

QList<FilesetCategoryModel> sortCategories(const QMap<qint64, FilesetCategoryModel>& categories)
{
    // QMap yields its values in key order, so with the stable sort categories whose names differ
    // only in case stay in key order.
    QList<FilesetCategoryModel> sorted = categories.values();
    std::stable_sort(sorted.begin(), sorted.end(), [](const FilesetCategoryModel& a, const FilesetCategoryModel& b) {
        return a.name.toLower().compare(b.name.toLower(), Qt::CaseSensitive) < 0;
    });
    return sorted;
}

// Builds an entry that does not come from the daemon's list: its id is 0, the caller supplies the
// name, and iconData holds an asset path.
FilesetCategoryModel allCategoriesCategory(const QString& name)
{
    FilesetCategoryModel model;
    model.id = 0;
    model.name = name;
    model.iconData = QStringLiteral("assets/icons/grid.svg");
    return model;
}
