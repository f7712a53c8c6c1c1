#pragma once
// Base of the fields whose rule value is one of a fixed set of options. Editors offer only
// "is"; evaluation uses "in" between the client's value and the option's expansion.

#include "admin/smartgroup/ExpressionField.h"

class OptionsField : public ExpressionField {
public:
    struct Option {
        enum DisplayStyle : qint32 { Visible = 0, Hidden = 1 };

        Option() = default;
        Option(QVariant id, QString name, QString displayName, DisplayStyle displayStyle)
            : id(std::move(id)), name(std::move(name)), displayName(std::move(displayName)),
              displayStyle(displayStyle)
        {
        }

        QVariant id;      // what a rule stores
        QString name;     // what the JSON form stores
        QString displayName;
        DisplayStyle displayStyle = Visible;
    };

    QList<ExpressionOperator::Type> allowedOperators() const override { return {ExpressionOperator::Is}; }
    ExpressionDataType dataType() const override { return ExpressionDataType(ExpressionDataType::Options); }
    bool shouldClearOnChange() const override { return true; }
    QSharedPointer<ExpressionOperator> delegateOperator() const override;

    void addOption(const QVariant& id, const QString& name, const QString& displayName,
                   Option::DisplayStyle displayStyle);
    // The first option of that exact name; an empty option when none has it.
    Option findOptionByName(const QString& name) const;
    // The first option whose id equals id (QVariant equality); an empty option when none does.
    Option option(const QVariant& id) const;
    QString optionDisplayName(const QVariant& id) const;
    QList<QVariant> optionIDs() const;
    QList<QString> optionDisplayNames() const;
    QList<bool> optionVisibilities() const;

private:
    QList<Option> m_options;
};
