#pragma once
// Free functions over QVariants, identifier lists and times of day shared by the record model,
// the inventory, the catalog and the administration model.

#include "core/foundation/ucgid_t.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>

#include <unordered_set>
#include <vector>

// Also counts null strings, null byte arrays and invalid dates and times as null.
bool isVariantNull(const QVariant& value);

// An ordering of two QVariants of possibly different types; invalid values sort last.
bool variantLess(const QVariant& left, const QVariant& right, Qt::CaseSensitivity caseSensitivity,
                 bool localeAware);

// Ascending numeric order; 0 becomes an invalid QVariant.
QList<QVariant> convertIdSetToVariantList(const std::unordered_set<ucgid_t>& ids);
// Vector order; 0 becomes an invalid QVariant.
QList<QVariant> convertIdVectorToVariantList(const std::vector<ucgid_t>& ids);
// Each item's toULongLong() (0 when it does not convert).
std::vector<ucgid_t> convertVariantListToIdVector(const QList<QVariant>& values);
// Each item's toUInt() (0 when it does not convert).
std::unordered_set<quint32> adminIDsFromVariantList(const QList<QVariant>& values);

// "column IN (1,2,3)" from numbers only; the empty text for an empty set. The column name is
// the caller's own text, never outside input.
QString inSQLString(const QString& column, const std::unordered_set<unsigned int>& ids);

struct Time12Hour {
    qint32 hour = 12;   // 1 to 12
    qint32 pm = 0;      // 0 before noon, 1 from noon on

    friend bool operator==(const Time12Hour&, const Time12Hour&) = default;
};

Time12Hour convertFrom24Hour(int hour);
int convertFrom12Hour(Time12Hour time);
// Hour * 60 + minute; seconds are ignored.
int QTimeToMinutes(const QTime& time);
// Seconds 0; an invalid time for a negative value or 1440 and more.
QTime minutesToQTime(int minutes);
