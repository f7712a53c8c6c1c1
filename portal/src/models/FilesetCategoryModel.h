#pragma once
// A category of the sidebar, with its subcategories once the tree is built.

#include "portal/src/api/desktop/KioskCategory.h"

#include <QMap>
#include <QString>

#include <optional>

struct FilesetCategoryModel {
    qint64 id = 0;
    QString name;
    QString iconData;
    std::optional<qint64> parentId;   // none: a top-level category
    QMap<qint64, FilesetCategoryModel> subcategories;

    static FilesetCategoryModel fromKioskCategory(const KioskCategory& category);
    bool operator==(const FilesetCategoryModel&) const = default;
};
