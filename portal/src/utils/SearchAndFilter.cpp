/*
 * Ties the four criteria together: one id registers a callback with them all, and one removal
 * takes it out again. After a fetch, updateOptions rebuilds the type choices first and then drops
 * a chosen type or category that no longer fits. getFilteredFilesets runs each fileset through
 * filesetShouldBeDisplayed and keeps the passing ones in their given order.
 */
#include "portal/src/utils/SearchAndFilter.h"

SearchAndFilter::SearchAndFilter()
{
    // Set once here: resetAvailableOptions goes to the type options alone, so these two outlive a
    // fetch.
    status.addAvailableOption(FilterStatus::installed);
    status.addAvailableOption(FilterStatus::notInstalled);
}

int SearchAndFilter::addSubscriber(SubscribersUtils::Callback callback)
{
    const int id = m_nextId++;
    category.addSubscriber(id, callback);
    type.addSubscriber(id, callback);
    status.addSubscriber(id, callback);
    search.addSubscriber(id, callback);
    return id;
}

void SearchAndFilter::removeSubscriber(int id)
{
    category.removeSubscriber(id);
    type.removeSubscriber(id);
    status.removeSubscriber(id);
    search.removeSubscriber(id);
}

bool SearchAndFilter::areNotEmpty() const
{
    return type.isNotEmpty() || category.isNotEmpty() || status.isNotEmpty();
}

void SearchAndFilter::updateOptions(const QList<FilesetModel>& filesets, const std::optional<FilesetCategories>& categories)
{
    resetAvailableOptions();
    for (const FilesetModel& fileset : filesets)
        type.addAvailableOption(fileset.type);
    // A search text alone also ends here, since areNotEmpty leaves it out; no choice is then left
    // that could be stale.
    if (!areNotEmpty())
        return;
    resetUnavailableFilters();
    // Without categories a chosen one is dropped too, as nothing confirms that a fileset still
    // uses it.
    if (category.value() && (!categories || !categories->usedCategories.contains(category.value()->id)))
        category.reset();
}

bool filesetShouldBeDisplayed(const FilesetModel& fileset, const SearchAndFilter& searchAndFilter,
                              const std::optional<FilesetCategories>& categories)
{
    // An unset type lets every type through; that test comes before the comparison, so an empty
    // value is not dereferenced.
    return fileset.matchesCategory(searchAndFilter.category.value(), categories)
           && fileset.matchesStatus(searchAndFilter.status.value())
           && fileset.matchesSearch(searchAndFilter.search.value())
           && (!searchAndFilter.type.value() || fileset.type == *searchAndFilter.type.value());
}

QList<FilesetModel> getFilteredFilesets(const QList<FilesetModel>& filesets, const SearchAndFilter& searchAndFilter,
                                        const std::optional<FilesetCategories>& categories)
{
    QList<FilesetModel> shown;
    for (const FilesetModel& fileset : filesets) {
        if (filesetShouldBeDisplayed(fileset, searchAndFilter, categories))
            shown.append(fileset);
    }
    return shown;
}

namespace {

QString typeName(FilesetType type)
{
    switch (type) {
    case FilesetType::all:
        return QStringLiteral("all");
    case FilesetType::update:
        return QStringLiteral("update");
    case FilesetType::app:
        return QStringLiteral("app");
    case FilesetType::book:
        return QStringLiteral("book");
    case FilesetType::profile:
        return QStringLiteral("profile");
    }
    return QString();
}

} // namespace

QList<FilesetType> sortTypes(const QList<FilesetType>& types)
{
    QList<FilesetType> sorted = types;
    std::sort(sorted.begin(), sorted.end(), [](FilesetType a, FilesetType b) {
        // A value outside typeName's switch has an empty name and sorts to the front.
        return typeName(a).compare(typeName(b), Qt::CaseInsensitive) < 0;
    });
    return sorted;
}
