#pragma once
// The category tree shown: the top-level categories (each holding its subcategories) and every
// category a fileset of the catalogue refers to, directly or as an ancestor.

#include "portal/src/models/FilesetCategoryModel.h"

#include <QMap>

struct FilesetCategories {
    QMap<qint64, FilesetCategoryModel> rootCategories;
    QMap<qint64, FilesetCategoryModel> usedCategories;
};
