#include "admin/ComponentFieldTypeOperators.h"

#include "core/foundation/Constants.h"

#include <QCoreApplication>

QHash<ComponentField::Type, ComponentFieldTypeOperators>& g_AllOperators()
{
    static QHash<ComponentField::Type, ComponentFieldTypeOperators> table;
    return table;
}

namespace {

ComponentFieldTypeOperators& entryFor(ComponentField::Type type)
{
    // operator[] inserts the default entry for a type the document did not list.
    return g_AllOperators()[type];
}

// A plain string counts as a list of one.
QStringList textsOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return {value.toString()};
    return value.toStringList();
}

ComponentFieldTypeOperators::Operator firstWithKey(const QList<ComponentFieldTypeOperators::Operator>& list,
                                                   const QString& key)
{
    for (const auto& op : list) {
        if (op.key == key)
            return op;
    }
    return {};
}

} // namespace

QStringList ComponentFieldTypeOperators::Operator::units(ComponentField::Type fieldType) const
{
    const QStringList excluded = incompatibleUnits(fieldType);
    QStringList result;
    for (const QString& unit : forType(type).units) {
        if (!excluded.contains(unit, Qt::CaseSensitive))
            result.append(unit);
    }
    return result;
}

ComponentFieldTypeOperators ComponentFieldTypeOperators::fromVariant(const QString& typeName, const QVariantMap& map)
{
    using namespace InventoryJsonKeys;
    ComponentFieldTypeOperators entry;
    entry.type = ComponentField::typeFromString(typeName);
    for (const QVariant& element : map.value(kList).toList()) {
        QStringList texts = textsOf(element);
        if (texts.isEmpty())
            continue;
        if (texts.size() == 1)
            texts.append(texts.first());
        Operator op;
        op.key = texts.at(0);
        const QByteArray source = texts.at(1).toUtf8();
        op.name = QCoreApplication::translate("HXIFieldOperator", source.constData());
        op.type = texts.size() >= 3 ? ComponentField::typeFromString(texts.at(2)) : ComponentField::NoType;
        entry.operators.append(op);
    }
    entry.defaultOperatorKey = map.value(kDefault).toString();
    entry.isOperatorKey = map.value(kIs).toString();
    entry.isNotOperatorKey = map.value(kIsNot).toString();
    entry.units = map.value(kUnits).toStringList();
    entry.incompatibleUnitList = map.value(kIncompatibleUnits).toStringList();
    entry.defaultUnit = map.value(kDefaultUnit).toString();
    return entry;
}

void ComponentFieldTypeOperators::buildAllFromVariant(const QVariantMap& document, const BuildCallback& callback)
{
    auto& table = g_AllOperators();
    table.clear();
    // QVariantMap iterates in ascending key order.
    for (auto it = document.cbegin(); it != document.cend(); ++it) {
        const ComponentFieldTypeOperators entry = fromVariant(it.key(), it.value().toMap());
        if (!table.contains(entry.type))
            table.insert(entry.type, entry);
        if (callback)
            callback(entry.type, entry);
    }
}

void ComponentFieldTypeOperators::clearForTests()
{
    g_AllOperators().clear();
}

bool ComponentFieldTypeOperators::isListBuilt()
{
    return !g_AllOperators().isEmpty();
}

ComponentFieldTypeOperators ComponentFieldTypeOperators::forType(ComponentField::Type type)
{
    return entryFor(type);
}

QList<ComponentFieldTypeOperators::Operator> ComponentFieldTypeOperators::listForType(ComponentField::Type type)
{
    return entryFor(type).operators;
}

QString ComponentFieldTypeOperators::defaultForType(ComponentField::Type type)
{
    return entryFor(type).defaultOperatorKey;
}

QString ComponentFieldTypeOperators::isOperatorKeyForType(ComponentField::Type type)
{
    return entryFor(type).isOperatorKey;
}

QString ComponentFieldTypeOperators::isNotOperatorKeyForType(ComponentField::Type type)
{
    return entryFor(type).isNotOperatorKey;
}

ComponentFieldTypeOperators::Operator ComponentFieldTypeOperators::isOperatorForType(ComponentField::Type type)
{
    const auto& entry = entryFor(type);
    return firstWithKey(entry.operators, entry.isOperatorKey);
}

ComponentFieldTypeOperators::Operator ComponentFieldTypeOperators::isNotOperatorForType(ComponentField::Type type)
{
    const auto& entry = entryFor(type);
    return firstWithKey(entry.operators, entry.isNotOperatorKey);
}

QStringList ComponentFieldTypeOperators::incompatibleUnits(ComponentField::Type type)
{
    return entryFor(type).incompatibleUnitList;
}
