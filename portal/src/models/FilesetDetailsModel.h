#pragma once
// The details screen's view of a fileset.

#include "portal/src/models/FilesetModelBase.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct FilesetDetailsModel : FilesetModelBase {
    std::optional<QString> version;
    std::optional<QString> sizeDisplay;
    std::optional<QDateTime> releaseDate;   // local time
};
