/*
 * Looks up field numbers, names and factories in the shared map that the registrars fill, and
 * creates fields from it.
 */
#include "admin/smartgroup/ExpressionFieldRegistry.h"

ExpressionField* ExpressionFieldRegistry::createField(ExpressionField::Type type)
{
    const auto it = fieldMap().constFind(type);
    if (it == fieldMap().constEnd() || !it->factory)
        return nullptr;
    ExpressionField* field = it->factory();
    // The factory only constructs the object, whose number starts as ClientName; without this call
    // name() and clone() would act for field 0.
    field->setType(type);
    return field;
}

QString ExpressionFieldRegistry::name(ExpressionField::Type type)
{
    // An unregistered number yields a default Info, hence an empty text.
    return fieldMap().value(type).name;
}

QString ExpressionFieldRegistry::displayName(ExpressionField::Type type)
{
    return fieldMap().value(type).displayName;
}

QMap<ExpressionField::Type, QString> ExpressionFieldRegistry::fieldsAndDisplayNames()
{
    QMap<ExpressionField::Type, QString> result;
    for (auto it = fieldMap().cbegin(); it != fieldMap().cend(); ++it) {
        if (!it->hidden)
            result.insert(it.key(), it->displayName);
    }
    return result;
}

ExpressionField::Type ExpressionFieldRegistry::fieldTypeFromName(const QString& name, bool* ok)
{
    // The map is walked in number order, so if two fields shared a name the lower number would be
    // found.
    for (auto it = fieldMap().cbegin(); it != fieldMap().cend(); ++it) {
        if (it->name == name) {
            if (ok)
                *ok = true;
            return it.key();
        }
    }
    if (ok)
        *ok = false;
    return ExpressionField::ClientName;
}

std::unordered_set<ExpressionField::Type> s_smartGroupFields()
{
    std::unordered_set<ExpressionField::Type> types;
    // Counts with an int because the enum has no increment; this relies on the enumerators running
    // from 0 to 9 without gaps.
    for (int type = ExpressionField::ClientName; type <= ExpressionField::Inventory; ++type)
        types.insert(static_cast<ExpressionField::Type>(type));
    return types;
}
