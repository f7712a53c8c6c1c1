#pragma once
// The catalogue's four criteria (category, type, status, search text), always handled in that
// order, and the decision which filesets they let through. Owned by the home screen for its
// whole life; the top bar and the category list are handed it.

#include "portal/src/models/FilesetCategories.h"
#include "portal/src/models/FilesetCategoryModel.h"
#include "portal/src/models/FilesetModel.h"
#include "portal/src/utils/Filter.h"

#include <QList>
#include <QString>

#include <optional>

using FilterStatus = FilesetStatusFilter;

class SearchAndFilter {
public:
    SearchAndFilter();

    Filter<FilesetCategoryModel> category;
    FilterWithOptions<FilesetType> type;
    FilterWithOptions<FilterStatus> status;
    Filter<QString> search;

    // One id for the callback in all four criteria.
    int addSubscriber(SubscribersUtils::Callback callback);
    void removeSubscriber(int id);
    // The type, category or status criterion is set (the search text does not count).
    bool areNotEmpty() const;
    void resetAvailableOptions() { type.resetAvailableOptions(); }
    void resetUnavailableFilters() { type.resetIfUnavailable(); }

    // After every catalogue fetch: the type options become the fetched types; a chosen type
    // or category that no fetched fileset has any more is dropped.
    void updateOptions(const QList<FilesetModel>& filesets, const std::optional<FilesetCategories>& categories);

private:
    int m_nextId = 1;
};

bool filesetShouldBeDisplayed(const FilesetModel& fileset, const SearchAndFilter& searchAndFilter,
                              const std::optional<FilesetCategories>& categories);
QList<FilesetModel> getFilteredFilesets(const QList<FilesetModel>& filesets, const SearchAndFilter& searchAndFilter,
                                        const std::optional<FilesetCategories>& categories);

// The type drop-down's order: by the member's name, ignoring case (app, book, profile, update).
QList<FilesetType> sortTypes(const QList<FilesetType>& types);
