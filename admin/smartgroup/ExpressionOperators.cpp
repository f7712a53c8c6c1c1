#include "admin/smartgroup/ExpressionOperators.h"

#include "core/foundation/VariantTools.h"
#include "core/foundation/ucgid_t.h"

#include <QList>
#include <QMetaType>
#include <QStringList>

#include <algorithm>

namespace {

bool convertsToList(const QVariant& value)
{
    return QMetaType::canConvert(value.metaType(), QMetaType::fromType<QVariantList>());
}

// QVariant equality, except that a boolean equals only a boolean: fields give false for a value
// they do not know, and Qt would find false equal to the texts "0" and "false".
bool sameValue(const QVariant& a, const QVariant& b)
{
    if ((a.typeId() == QMetaType::Bool) != (b.typeId() == QMetaType::Bool))
        return false;
    return a == b;
}

bool listHolds(const QVariantList& values, const QVariant& item)
{
    return std::any_of(values.cbegin(), values.cend(), [&item](const QVariant& v) { return sameValue(v, item); });
}

// The unknown-value marker of the fields has no text to match.
bool isUnknownMarker(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool;
}

bool ordered(const QVariant& a, const QVariant& b)
{
    return variantLess(a, b, Qt::CaseInsensitive, true);
}

} // namespace

bool contains(const QVariant& container, const QVariant& item)
{
    if (container.metaType() == QMetaType::fromType<QList<ucgid_t>>() && item.typeId() == QMetaType::ULongLong) {
        const QList<ucgid_t>& ids = *static_cast<const QList<ucgid_t>*>(container.constData());
        const ucgid_t wanted(item.toULongLong());
        const auto it = std::lower_bound(ids.cbegin(), ids.cend(), wanted);
        return it != ids.cend() && *it == wanted;
    }
    if (container.typeId() == QMetaType::QStringList) {
        const QStringList& texts = *static_cast<const QStringList*>(container.constData());
        if (item.typeId() == QMetaType::QStringList) {
            const QStringList& wanted = *static_cast<const QStringList*>(item.constData());
            return std::any_of(wanted.cbegin(), wanted.cend(),
                               [&texts](const QString& text) { return texts.contains(text, Qt::CaseSensitive); });
        }
        if (item.typeId() == QMetaType::QString)
            return texts.contains(*static_cast<const QString*>(item.constData()), Qt::CaseSensitive);
        // The unknown-value marker equals no text: no list of variants to build for it.
        if (isUnknownMarker(item))
            return false;
    }
    const QVariantList values = container.toList();
    if (item.typeId() == QMetaType::QString || !convertsToList(item))
        return listHolds(values, item);
    const QVariantList wanted = item.toList();
    return std::any_of(wanted.cbegin(), wanted.cend(), [&values](const QVariant& v) { return listHolds(values, v); });
}

bool OperatorInOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return contains(rhs, lhs);
}

bool OperatorEqualOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return sameValue(lhs, rhs);
}

bool OperatorContainsOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    if (isUnknownMarker(lhs))
        return false;
    if (lhs.typeId() == QMetaType::QString || !lhs.isValid() || !convertsToList(lhs))
        return lhs.toString().contains(rhs.toString(), Qt::CaseSensitive);
    return listHolds(lhs.toList(), rhs);
}

bool OperatorBeginsWithOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return !isUnknownMarker(lhs) && lhs.toString().startsWith(rhs.toString(), Qt::CaseSensitive);
}

bool OperatorEndsWithOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return !isUnknownMarker(lhs) && lhs.toString().endsWith(rhs.toString(), Qt::CaseSensitive);
}

bool OperatorLessThanOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return ordered(lhs, rhs);
}

bool OperatorGreaterThanOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return ordered(rhs, lhs);
}

bool OperatorLessThanOrEqualOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return !ordered(rhs, lhs);
}

bool OperatorGreaterThanOrEqualOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return !ordered(lhs, rhs);
}

bool OperatorNotInOperator::matches(const QVariant& lhs, const QVariant& rhs) const
{
    return !contains(rhs, lhs);
}
