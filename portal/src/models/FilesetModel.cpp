/*
 * Decides whether a catalogue entry passes the search text, the status filter and the category
 * filter. An absent filter lets the entry through, except that an uninitialized status fails
 * regardless.
 */
#include "portal/src/models/FilesetModel.h"

namespace {

bool matchesAny(qint64 id, const FilesetCategoryModel& category)
{
    if (id == category.id)
        return true;
    for (const FilesetCategoryModel& sub : category.subcategories) {
        if (matchesAny(id, sub))
            return true;
    }
    return false;
}

} // namespace

bool FilesetModel::operator==(const FilesetModel& other) const
{
    // Models sharing one installationStatus always agree on the status; fields not listed here,
    // such as description, do not affect equality.
    return filesetRevisionId == other.filesetRevisionId && title == other.title && status() == other.status()
           && type == other.type && iconSource == other.iconSource && categoryName == other.categoryName;
}

bool FilesetModel::matchesSearch(const std::optional<QString>& text) const
{
    if (!text)
        return true;
    return title.contains(*text, Qt::CaseInsensitive);
}

bool FilesetModel::matchesStatus(const std::optional<FilesetStatusFilter>& filter) const
{
    if (status() == FilesetStatus::uninitialized)
        return false;
    if (!filter)
        return true;
    // With pendingInstallation and the notInstalled filter both sides are false, so the entry
    // matches.
    return (status() == FilesetStatus::installed) == (*filter == FilesetStatusFilter::installed);
}

bool FilesetModel::matchesCategory(const std::optional<FilesetCategoryModel>& category,
                                   const std::optional<FilesetCategories>& categories) const
{
    if (!category || !categories)
        return true;
    // An entry without a category id fails once a category is chosen; a match in a subcategory at
    // any depth counts.
    return categoryId && matchesAny(*categoryId, *category);
}
