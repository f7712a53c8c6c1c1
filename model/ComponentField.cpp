/*
 * Turns field maps of the schema document into ComponentField values, and raw record values into
 * what is shown for them. fromVariant settles the type first, then reads relation settings or
 * choices to suit it. The stored choices come back into play in the member normalizeValue, which
 * converts a value by type and then swaps it for the label of an equal choice.
 */
#include "model/ComponentField.h"

#include "core/foundation/Constants.h"
#include "core/foundation/KDByteSize.h"
#include "core/foundation/KDHertz.h"
#include "core/foundation/TimespanField.h"
#include "core/foundation/Utilities.h"
#include "core/foundation/VariantTools.h"
#include "model/ComponentClass.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <stdexcept>

// These texts repeat the first twelve entries of componentFieldTypeAsString. typeFromString and
// stringFromType read only the table, so a renamed type has to change in both places.
const QString ComponentField::TypeString = QStringLiteral("string");
const QString ComponentField::TypeInt = QStringLiteral("int");
const QString ComponentField::TypeFloat = QStringLiteral("float");
const QString ComponentField::TypeDate = QStringLiteral("date");
const QString ComponentField::TypeDateTime = QStringLiteral("datetime");
const QString ComponentField::TypeBool = QStringLiteral("bool");
const QString ComponentField::TypeIP = QStringLiteral("ip");
const QString ComponentField::TypeByteSize = QStringLiteral("bytesize");
const QString ComponentField::TypeFrequency = QStringLiteral("frequency");
const QString ComponentField::TypeTimespan = QStringLiteral("timespan");
const QString ComponentField::TypeJsonDict = QStringLiteral("jsondict");
const QString ComponentField::TypeJsonList = QStringLiteral("jsonlist");

// Literals rather than the members above: no dependency on their initialisation order.
const std::array<QString, 13> componentFieldTypeAsString = {
    QStringLiteral("string"),   QStringLiteral("int"),       QStringLiteral("float"),
    QStringLiteral("date"),     QStringLiteral("datetime"),  QStringLiteral("bool"),
    QStringLiteral("ip"),       QStringLiteral("bytesize"),  QStringLiteral("frequency"),
    QStringLiteral("timespan"), QStringLiteral("jsondict"),  QStringLiteral("jsonlist"),
    QString(),
};

namespace {

// A value without a text form, such as a map, converts to the empty text and so counts as blank
// when textCounts is set.
bool isValueConsideredBlank(const QVariant& value, bool textCounts)
{
    if (textCounts)
        return value.toString().isEmpty();
    return isVariantNull(value);
}

// One blank element is enough: for a text field the list "a", "" is blank. A value that cannot
// convert to a list gives an empty one and is blank too.
bool isValueListEmptyOrContainsBlankValue(const QVariant& value, bool textCounts)
{
    const QVariantList list = value.toList();
    if (list.isEmpty())
        return true;
    for (const QVariant& element : list) {
        if (isValueConsideredBlank(element, textCounts))
            return true;
    }
    return false;
}

} // namespace

// Reads nothing but the name from the component, so the component may still be half built. Keys
// absent from the map give empty texts, false flags and empty lists.
ComponentField ComponentField::fromVariant(const ComponentClass& component, const QVariantMap& map)
{
    using namespace InventoryJsonKeys;
    ComponentField field;
    field.componentName = component.name;
    const QByteArray context = inventoryClassName(field.componentName).toUtf8();
    field.column = map.value(kColumn).toString();
    field.displayName = translatedServerText(context, map.value(kDisplayName).toString());
    field.description = translatedServerText(context, map.value(kDescription).toString());

    const QString typeText = map.value(kType).toString();
    field.type = typeFromString(typeText);
    // Relations never get choices. An absent multiple flag or any direction other than "backward"
    // gives 1, which keeps 0 free to mean "not a relation".
    if (field.type == Relation) {
        field.relatedComponent = typeText;
        field.multiple = map.value(kMultiple).toBool() ? 2 : 1;
        field.direction = map.value(kJoinDirection).toString() == QLatin1String("backward") ? 2 : 1;
    } else if (field.type == Bool) {
        // Fixed choices, whatever the document holds.
        field.choices.append({QVariant(true), QCoreApplication::translate("HXIFieldChoice", "true")});
        field.choices.append({QVariant(false), QCoreApplication::translate("HXIFieldChoice", "false")});
    } else {
        const QVariantList choices = map.value(kChoices).toList();
        for (const QVariant& entry : choices) {
            // An entry is a value and its label: "3", "Three" on an Int field gives the number 3
            // labelled "Three". Empty entries are skipped because at(0) needs an element.
            const QStringList pair = entry.toStringList();
            if (pair.isEmpty())
                continue;
            // A lone text is its own label.
            const QString valueText = pair.at(0);
            const QString labelText = pair.size() > 1 ? pair.at(1) : pair.at(0);
            QString label;
            if (field.type == DateTime) {
                // A date label is parsed as ISO text and shown in local time in the system's short
                // format, so it is not translated.
                const QDateTime when = HX::Utilities::dateTimeFromString(labelText, Qt::ISODate);
                label = QLocale::system().toString(when.toLocalTime(), QLocale::ShortFormat);
            } else {
                label = translatedServerText("HXIFieldChoice", labelText);
            }
            // The value is stored typed, not as text, because normalizeValue compares it with an
            // already converted value.
            field.choices.append({typeStringValue(field.type, valueText), label});
        }
    }

    if (map.contains(kSearchableFields)) {
        // The nested display name is kept as sent, unlike the field's own, which is translated.
        const QVariantMap search = map.value(kSearchableFields).toMap();
        field.searchViewName = search.value(kViewName).toString();
        field.searchKey = search.value(kKey).toString();
        field.searchDisplayName = search.value(kDisplayName).toString();
    }
    field.defaultInQuery = map.value(kDefaultInQuery).toBool();
    field.units = map.value(kUnits).toStringList();
    field.defaultUnit = map.value(kDefaultUnit).toString();
    field.nullable = map.value(kNullable).toBool();
    return field;
}

ComponentField::Type ComponentField::typeFromString(const QString& text)
{
    // The loop stops before Relation, so a table index is directly the enum value: "float" is
    // found at 2, which is Float. The match is case-sensitive, so "Int" ends up as a relation.
    for (int i = 0; i < int(Relation); ++i) {
        if (componentFieldTypeAsString[std::size_t(i)] == text)
            return Type(i);
    }
    return Relation;
}

QString ComponentField::stringFromType(Type type)
{
    // NoType (13) has no table entry and throws, as do negative values; Relation (12) passes.
    if (qint32(type) < 0 || qint32(type) > qint32(Relation))
        throw std::out_of_range("ComponentField::stringFromType: no name for this type");
    return componentFieldTypeAsString[std::size_t(type)];
}

// Number texts that do not parse or overflow become 0: for Int, "12" gives 12 and "12.5" gives 0.
// Types without a case of their own keep the text unchanged.
QVariant ComponentField::typeStringValue(Type type, const QString& text)
{
    bool ok = false;
    switch (type) {
    case Int:
    case ByteSize:
    case Frequency:
    case Timespan: {
        const qint64 number = text.toLongLong(&ok);
        return QVariant(ok ? number : qint64(0));
    }
    case Float: {
        const double number = text.toDouble(&ok);
        return QVariant(ok ? number : 0.0);
    }
    case Date:
        return QVariant(QDate::fromString(text, Qt::TextDate));
    case DateTime:
        return QVariant(HX::Utilities::dateTimeFromString(text, Qt::ISODate));
    case Bool: {
        const int number = text.toInt(&ok);
        return QVariant(ok ? number : 0);
    }
    default:
        return QVariant(text);
    }
}

// Changes the value's type as well as its content: a Float 2.5 becomes the text "2.5000". It has
// no null check, so a null Int would turn into 0; the member overload filters nulls first.
void ComponentField::normalizeValue(QVariant& value, Type type)
{
    switch (type) {
    case Int:
        value = QVariant(value.toLongLong());
        break;
    case Float:
        value = QVariant(QString::number(value.toDouble(), 'f', 4));
        break;
    case Date:
        value = QVariant(value.toDate());
        break;
    case DateTime:
        value = QVariant(value.toDateTime().toLocalTime());
        break;
    case ByteSize:
        value = QVariant::fromValue(KDByteSize(value.toULongLong()));
        break;
    case Frequency:
        value = QVariant::fromValue(KDHertz(value.toULongLong()));
        break;
    case Timespan:
        value = QVariant::fromValue(TimespanField(value.toULongLong()));
        break;
    case JsonDict:
        value = QVariant(QJsonDocument(QJsonObject::fromVariantMap(value.toMap())).toJson(QJsonDocument::Indented));
        break;
    case JsonList:
        // Elements are joined without quoting, so the text is for display and cannot be split back
        // reliably.
        value = QVariant(value.toStringList().join(QLatin1Char(',')));
        break;
    default:
        break;
    }
}

void ComponentField::normalizeValue(QVariant& value) const
{
    if (isVariantNull(value))
        return;
    normalizeValue(value, type);
    if (type == Date || type == DateTime)
        return;
    // Runs after the conversion, so an Int that arrived as the text "3" can match the choice 3.
    // The first equal choice wins, and without one the converted value stays.
    for (const auto& choice : choices) {
        if (choice.first == value) {
            value = QVariant(choice.second);
            return;
        }
    }
}

bool ComponentField::isValueBlank(const QVariant& value, const QString& operatorName) const
{
    const bool textCounts = type == String || type == IP;
    if (operatorName == InventoryJsonKeys::kOperatorIn)
        return isValueListEmptyOrContainsBlankValue(value, textCounts);
    return isValueConsideredBlank(value, textCounts);
}

HeaderLabel ComponentField::headerLabel(const QString& prefix) const
{
    HeaderLabel header;
    header.label = displayName;
    // Only a null prefix falls back to the component name; an empty but non-null one gives
    // ".column". Both arguments go into a single arg call, so a "%2" inside the prefix is not
    // replaced.
    header.key = QStringLiteral("%1.%2").arg(prefix.isNull() ? componentName : prefix, column);
    return header;
}
