#pragma once
// Conditions of an inventory query joined by one logic word; an entry may itself be a list.
// The logic word is kept and sent as given.

#include "model/JsonObjectList.h"

#include <QString>
#include <QVariantMap>

class Expression;
class ExpressionOrExpressionList;

class ExpressionList {
public:
    QString logic;
    JsonObjectList<ExpressionOrExpressionList> expressions;

    ExpressionList();
    ExpressionList(const ExpressionList&);
    ExpressionList(ExpressionList&&) noexcept;
    ExpressionList& operator=(const ExpressionList&);
    ExpressionList& operator=(ExpressionList&&) noexcept;
    ~ExpressionList();

    static ExpressionList fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const;

    static ExpressionList createListFromExpression(const Expression& expression, const QString& logic);
    void appendExpression(const ExpressionOrExpressionList& node);
    // Out of line: the entry type is incomplete here, and clang instantiates the size there.
    int size() const;
    // A logic word, at least one entry, and every entry valid.
    bool isValid() const;
};
