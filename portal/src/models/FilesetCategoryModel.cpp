/*
 * Copies a daemon category into the sidebar's model, turning parent id 0 into no parent and
 * missing icon data into an empty string; subcategories stay empty.
 */
#include "portal/src/models/FilesetCategoryModel.h"

FilesetCategoryModel FilesetCategoryModel::fromKioskCategory(const KioskCategory& category)
{
    FilesetCategoryModel model;
    model.id = category.id;
    model.name = category.name;
    model.iconData = category.iconData.value_or(QString());
    if (category.parentId != 0)
        model.parentId = category.parentId;
    return model;
}
