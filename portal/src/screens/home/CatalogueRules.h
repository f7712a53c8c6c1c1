#pragma once
// The home screen's ordering of the catalogue and the category tree built from the daemon's
// category list and the filesets that use it.

#include "portal/src/models/FilesetCategories.h"
#include "portal/src/models/FilesetCategoryModel.h"
#include "portal/src/models/FilesetModel.h"

#include <QList>
#include <QMap>

bool _isInstalled(FilesetStatus status);
bool _isNotInstalledUpdate(const FilesetModel& fileset);

// Updates not yet installed first, then by lower-case title; negative, zero or positive.
int sortNotInstalledUpdatesToTheTop(const FilesetModel& a, const FilesetModel& b);
void sortCatalogue(QList<FilesetModel>& filesets);

// Only the categories some fileset uses, with their ancestors; unknown ids are logged.
FilesetCategories trimCategories(const QList<FilesetCategoryModel>& categories, const QList<FilesetModel>& filesets);

// The entries of one level in the order of their lower-case names.
QList<FilesetCategoryModel> sortCategories(const QMap<qint64, FilesetCategoryModel>& categories);

// The pseudo-category on top of the tree: id 0, no parent.
FilesetCategoryModel allCategoriesCategory(const QString& name);
