#pragma once
// The ten comparison operators of smart-group expression rules. matches() takes the client's
// value first and the rule's value second. "in", "is", "contains", "begins" and "ends" compare
// texts case-sensitively; the ordering operators case-insensitively and locale-aware.
// A boolean client value (false: the field does not know the client's value) equals only a
// boolean and holds no text, so such a client matches no "is", "in", "contains", "begins" or
// "ends" rule ("in_not" it does), whatever texts the rule holds.

#include "admin/smartgroup/RuleOperator.h"

// Whether item is in container: a sorted id list searched by halving, a list of texts (exact),
// or any list of variants (QVariant equality, any shared element when item is a list too).
bool contains(const QVariant& container, const QVariant& item);

class OperatorInOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorEqualOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorContainsOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorBeginsWithOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorEndsWithOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorLessThanOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorGreaterThanOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorLessThanOrEqualOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorGreaterThanOrEqualOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};

class OperatorNotInOperator : public ExpressionOperator {
public:
    bool matches(const QVariant& lhs, const QVariant& rhs) const override;
};
