#include "core/foundation/VariantTools.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <optional>

bool isVariantNull(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    default:
        return value.isNull();
    }
}

namespace {

// Through the locale, so that day and month names are read in its language ("Dienstag, 5. März
// 2024" under de_DE). Qt 6.4 reads the two-digit years of these formats as 1900 to 1999.
QDate dateFromLocale(const QLocale& locale, const QString& text, QLocale::FormatType format)
{
    return locale.toDate(text, locale.dateFormat(format));
}

QDateTime dateTimeFromLocale(const QLocale& locale, const QString& text, QLocale::FormatType format)
{
    return locale.toDateTime(text, locale.dateTimeFormat(format));
}

std::optional<QDate> readDate(const QVariant& value, const QLocale& locale)
{
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    case QMetaType::QDateTime: {
        const QDate d = value.toDateTime().date();
        return d.isValid() ? std::optional(d) : std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        for (const QDate& d : {QDate::fromString(text, Qt::ISODate),
                               dateFromLocale(locale, text, QLocale::ShortFormat),
                               dateFromLocale(locale, text, QLocale::LongFormat)}) {
            if (d.isValid())
                return d;
        }
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> readDateTime(const QVariant& value, const QLocale& locale)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional(d.startOfDay()) : std::nullopt;
    }
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid())
            dt = dateTimeFromLocale(locale, text, QLocale::ShortFormat);
        if (!dt.isValid())
            dt = dateTimeFromLocale(locale, text, QLocale::LongFormat);
        if (dt.isValid())
            return dt;
        if (const auto d = readDate(value, locale))
            return d->startOfDay();
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<double> readNumber(const QVariant& value)
{
    bool ok = false;
    double number = 0;
    if (isNumberType(value.typeId()))
        number = value.toDouble(&ok);
    else if (value.typeId() == QMetaType::QString)
        number = value.toString().trimmed().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

int category(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::QDateTime)
        return 0;
    if (type == QMetaType::QDate)
        return 1;
    if (type == QMetaType::QTime)
        return 2;
    if (isNumberType(type))
        return 3;
    if (type == QMetaType::Bool)
        return 4;
    if (type == QMetaType::QString)
        return 5;
    return 6;
}

// An invalid time sorts first.
int timeKey(const QTime& time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

bool sameTypeLess(const QVariant& left, const QVariant& right, Qt::CaseSensitivity cs)
{
    switch (left.typeId()) {
    case QMetaType::Bool:
        return !left.toBool() && right.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return left.toLongLong() < right.toLongLong();
    case QMetaType::QDate:
        return left.toDate().toJulianDay() < right.toDate().toJulianDay();
    case QMetaType::QTime:
        return timeKey(left.toTime()) < timeKey(right.toTime());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return left.toULongLong() < right.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return left.toDouble() < right.toDouble();
    case QMetaType::QChar:
        return left.toChar().unicode() < right.toChar().unicode();
    case QMetaType::QString:
        return QString::compare(left.toString(), right.toString(), cs) < 0;
    case QMetaType::QDateTime:
        return left.toDateTime() < right.toDateTime();
    default: {
        const QPartialOrdering order = QVariant::compare(left, right);
        return order == QPartialOrdering::Less;
    }
    }
}

} // namespace

bool variantLess(const QVariant& left, const QVariant& right, Qt::CaseSensitivity caseSensitivity,
                 bool localeAware)
{
    if (!left.isValid())
        return false;
    if (!right.isValid())
        return true;

    if (left.typeId() == right.typeId())
        return sameTypeLess(left, right, caseSensitivity);

    const auto isDateKind = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    };
    if (isDateKind(left) || isDateKind(right)) {
        const QLocale locale;
        const auto l = readDateTime(left, locale);
        const auto r = readDateTime(right, locale);
        if (l && r)
            return *l < *r;
        const auto ld = readDate(left, locale);
        const auto rd = readDate(right, locale);
        if (ld && rd)
            return *ld < *rd;
    }

    const auto ln = readNumber(left);
    const auto rn = readNumber(right);
    if (ln && rn)
        return *ln < *rn;

    const int lc = category(left);
    const int rc = category(right);
    if (lc != rc)
        return lc < rc;

    if (localeAware)
        return QString::localeAwareCompare(left.toString(), right.toString()) < 0;
    return QString::compare(left.toString(), right.toString(), caseSensitivity) < 0;
}

QList<QVariant> convertIdSetToVariantList(const std::unordered_set<ucgid_t>& ids)
{
    std::vector<ucgid_t> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return convertIdVectorToVariantList(sorted);
}

QList<QVariant> convertIdVectorToVariantList(const std::vector<ucgid_t>& ids)
{
    QList<QVariant> result;
    result.reserve(static_cast<qsizetype>(ids.size()));
    for (const ucgid_t& id : ids)
        result.append(id.toVariant());
    return result;
}

std::vector<ucgid_t> convertVariantListToIdVector(const QList<QVariant>& values)
{
    std::vector<ucgid_t> result;
    result.reserve(static_cast<size_t>(values.size()));
    for (const QVariant& value : values)
        result.emplace_back(value.toULongLong());
    return result;
}

std::unordered_set<quint32> adminIDsFromVariantList(const QList<QVariant>& values)
{
    std::unordered_set<quint32> result;
    for (const QVariant& value : values)
        result.insert(value.toUInt());
    return result;
}

QString inSQLString(const QString& column, const std::unordered_set<unsigned int>& ids)
{
    if (ids.empty())
        return QString();
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(ids.size()));
    for (unsigned int id : ids)
        numbers.append(QString::number(id));
    return QStringLiteral("%1 IN (%2)").arg(column, numbers.join(QLatin1Char(',')));
}

Time12Hour convertFrom24Hour(int hour)
{
    if (hour == 0)
        return {12, 0};
    if (hour < 12)
        return {hour, 0};
    if (hour == 12)
        return {12, 1};
    return {hour - 12, 1};
}

int convertFrom12Hour(Time12Hour time)
{
    if (time.pm == 0)
        return time.hour == 12 ? 0 : time.hour;
    return time.hour == 12 ? 12 : time.hour + 12;
}

int QTimeToMinutes(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

QTime minutesToQTime(int minutes)
{
    return QTime(minutes / 60, minutes % 60);
}
