#pragma once
// The category tree as the daemon sends it.

#include "portal/src/api/desktop/KioskCategory.h"

#include <QJsonObject>
#include <QList>

struct KioskCategoryResponse {
    QList<KioskCategory> categories;

    static KioskCategoryResponse fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const KioskCategoryResponse&) const = default;
};
