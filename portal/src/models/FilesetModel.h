#pragma once
// A catalogue entry, with the tests the search and filters apply to it.

#include "portal/src/models/FilesetCategories.h"
#include "portal/src/models/FilesetCategoryModel.h"
#include "portal/src/models/FilesetModelBase.h"

#include <QString>

#include <optional>

struct FilesetModel : FilesetModelBase {
    std::optional<QString> categoryName;
    std::optional<qint64> categoryId;

    // The status is read at the moment of comparison.
    bool operator==(const FilesetModel& other) const;

    // Case-insensitive literal search in the title; none matches everything.
    bool matchesSearch(const std::optional<QString>& text) const;
    bool matchesStatus(const std::optional<FilesetStatusFilter>& filter) const;
    bool matchesCategory(const std::optional<FilesetCategoryModel>& category,
                         const std::optional<FilesetCategories>& categories) const;
};
