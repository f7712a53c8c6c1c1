/*
 * Turns loosely typed values into the one type a custom field holds, and finds choices that become
 * equal once converted. targetMetaType maps the field type to a Qt meta type, and converted uses
 * that id as its gate. hasDuplicates converts on its own instead, so that values which do not
 * convert still take part in the comparison. The type is the sole state, and an unsupported one
 * falls through to the default branch of each switch.
 */
#include "core/inventory/CustomFieldDataType.h"

#include "core/foundation/ProcessFlags.h"

#include <QDateTime>
#include <QSet>

#include <set>

namespace {

// Gives an invalid date-time both for a value whose type cannot convert and for text that does not
// parse, so hasDuplicates can treat the two alike.
QDateTime asDateTime(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (!value.canConvert(QMetaType(QMetaType::QDateTime)))
        return {};
    return value.toDateTime();
}

} // namespace

bool CustomFieldDataType::isValid() const
{
    return m_type == ComponentField::String || m_type == ComponentField::Int || m_type == ComponentField::DateTime
        || m_type == ComponentField::Bool;
}

// Tests for "bool" alone, so a type that isValid refuses still answers true here.
bool CustomFieldDataType::isEnumerable() const { return m_type != ComponentField::Bool; }

int CustomFieldDataType::targetMetaType() const
{
    switch (m_type) {
    case ComponentField::String:
        return QMetaType::QString;
    case ComponentField::Int:
        return QMetaType::Int;
    case ComponentField::DateTime:
        return QMetaType::QDateTime;
    case ComponentField::Bool:
        return QMetaType::Bool;
    default:
        return 0;
    }
}

QVariant CustomFieldDataType::converted(const QVariant& value) const
{
    // The id 0 doubles as the "unsupported type" mark and ends the conversion before any meta type
    // is built from it.
    const int target = targetMetaType();
    // Decided by the value's type alone: an invalid value, a list or a map never converts.
    if (target == 0 || !value.isValid() || !value.canConvert(QMetaType(target)))
        return {};
    switch (m_type) {
    case ComponentField::String:
        return value.toString();
    case ComponentField::Int:
        // The gate above looks at types, not content: the text "12" gives 12, while "abc" passes
        // the gate too and gives 0, not an invalid value.
        return value.toInt();
    case ComponentField::Bool:
        return value.toBool();
    case ComponentField::DateTime:
        return value.toDateTime();
    default:
        return {};
    }
}

bool CustomFieldDataType::hasDuplicates(const QVariantList& values) const
{
    switch (m_type) {
    case ComponentField::DateTime: {
        // Same instant, whatever the zone; every invalid date-time counts as one value.
        std::set<qint64> seen;
        bool invalidSeen = false;
        for (const QVariant& value : values) {
            const QDateTime time = asDateTime(value);
            if (!time.isValid()) {
                if (invalidSeen)
                    return true;
                invalidSeen = true;
            } else if (!seen.insert(time.toMSecsSinceEpoch()).second) {
                return true;
            }
        }
        return false;
    }
    case ComponentField::Int: {
        std::set<qint32> seen;
        for (const QVariant& value : values)
            if (!seen.insert(value.toInt()).second)
                return true;
        return false;
    }
    case ComponentField::String: {
        // A null and an empty text are the same.
        std::set<QString> seen;
        for (const QVariant& value : values) {
            // A value with no text form takes part as empty text, so it collides with an empty
            // choice.
            const QString text = value.canConvert(QMetaType(QMetaType::QString)) ? value.toString() : QString();
            if (!seen.insert(text.isNull() ? QString(QLatin1String("")) : text).second)
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

QVariant CustomFieldDataType::sampleValue() const
{
    switch (m_type) {
    case ComponentField::String:
        return QStringLiteral("Foo");
    case ComponentField::Int:
        return 123;
    case ComponentField::DateTime:
        // Read from the clock at each call, so two samples of this type can differ.
        return QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC);
    case ComponentField::Bool:
        return true;
    default:
        return {};
    }
}
