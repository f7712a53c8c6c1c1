/*
 * Converts one query condition to and from a map and judges it against the loaded schema. Reading
 * checks nothing, so an odd or incomplete map still gives a condition. isValid resolves the column
 * through componentField first, because the field's type decides which operators need no qualifier
 * and how the qualifier is tested.
 */
#include "admin/query/Expression.h"

#include "admin/ComponentFieldTypeOperators.h"
#include "core/foundation/Constants.h"
#include "model/ComponentClass.h"

#include <QHostAddress>

using namespace InventoryJsonKeys;

const QString Expression::LOGIC_IS_NULL = QStringLiteral("<NULL>");
const QString Expression::LOGIC_IS_NOT_NULL = QStringLiteral("<NOT_NULL>");
const QString Expression::LOGIC_IN_SUBNET = QStringLiteral("in_subnet");

Expression Expression::fromVariant(const QVariantMap& map)
{
    Expression e;
    e.column = map.value(kColumn).toString();
    e.op = map.value(kOperator).toString();
    e.qualifier = map.value(kQualifier);
    e.component = map.value(kComponent).toString();
    e.unit = map.value(kUnit).toString();
    e.isNot = map.value(kNot).toBool();
    return e;
}

QVariantMap Expression::toVariant() const
{
    QVariantMap map;
    // The null test separates absent from empty: a key missing from the map reads as a null string
    // and is left out again, while a present "" is written back as "".
    if (!column.isNull())
        map.insert(kColumn, column);
    if (!op.isNull())
        map.insert(kOperator, op);
    // Always present: an unset qualifier is written as JSON null.
    map.insert(kQualifier, qualifier);
    if (!component.isNull())
        map.insert(kComponent, component);
    if (!unit.isNull())
        map.insert(kUnit, unit);
    if (isNot)
        map.insert(kNot, true);
    return map;
}

ComponentField Expression::componentField() const
{
    if (ComponentClass::hasComponent(component)) {
        const ComponentClass found = ComponentClass::componentForName(component);
        if (found.hasField(column))
            return found.field(column);
    }
    ComponentField none;
    none.type = ComponentField::NoType;
    return none;
}

bool Expression::isValid() const
{
    if (op.isEmpty())
        return false;
    const ComponentField field = componentField();
    if (field.type == ComponentField::NoType)
        return false;
    // These two operators of the field's type stand without a qualifier, so the answer comes
    // before any qualifier test.
    if (op == ComponentFieldTypeOperators::isOperatorKeyForType(field.type)
        || op == ComponentFieldTypeOperators::isNotOperatorKeyForType(field.type))
        return true;
    if (field.type == ComponentField::IP) {
        // A list converts to an empty text and fails here.
        const QString text = qualifier.toString();
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(text);
        if (subnet.first.isNull())
            return false;
        if (op != LOGIC_IN_SUBNET && text.contains(QLatin1Char('/')))
            return false;
    }
    return !field.isValueBlank(qualifier, op);
}
