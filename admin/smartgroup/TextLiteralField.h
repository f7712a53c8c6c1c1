#pragma once
// Base of the fields whose rule value is plain text: "is", "contains", "begins", "ends", "<", ">".

#include "admin/smartgroup/ExpressionField.h"

class TextLiteralField : public ExpressionField {
public:
    QList<ExpressionOperator::Type> allowedOperators() const override
    {
        return {ExpressionOperator::Is,    ExpressionOperator::Contains, ExpressionOperator::Begins,
                ExpressionOperator::Ends,  ExpressionOperator::Less,     ExpressionOperator::Greater};
    }
    ExpressionDataType dataType() const override { return ExpressionDataType(ExpressionDataType::String); }
};
