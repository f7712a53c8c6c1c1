/*
 * Gives fields their default behaviour, which concrete fields override where they differ, and
 * takes names and new instances from the registry by the field's number.
 */
#include "admin/smartgroup/ExpressionField.h"

#include "admin/smartgroup/ExpressionFieldRegistry.h"

QSharedPointer<ExpressionOperator> ExpressionField::delegateOperator() const
{
    return {};
}

QVariant ExpressionField::transformValueForEvaluation(const QVariant& value, const ExpressionEvaluationData&,
                                                      const PerUserExpressionData&) const
{
    return value;
}

bool ExpressionField::isAllowedDataType(const ExpressionDataType& type) const
{
    return type.type() == dataType().type();
}

bool ExpressionField::shouldClearOnChange() const
{
    return false;
}

// Ignored by default; a field whose data type can vary has to override this, or clone() loses the
// setting.
void ExpressionField::setDataType(const ExpressionDataType&) {}

QString ExpressionField::name() const
{
    return ExpressionFieldRegistry::name(m_type);
}

QString ExpressionField::displayName() const
{
    return ExpressionFieldRegistry::displayName(m_type);
}

ExpressionField* ExpressionField::clone() const
{
    // The registry also sets the type number on the new field, so only the data type is left to
    // carry over.
    ExpressionField* copy = ExpressionFieldRegistry::createField(m_type);
    if (copy)
        copy->setDataType(dataType());
    return copy;
}
