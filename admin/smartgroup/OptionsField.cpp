#include "admin/smartgroup/OptionsField.h"

#include "admin/smartgroup/RuleOperatorRegistry.h"

QSharedPointer<ExpressionOperator> OptionsField::delegateOperator() const
{
    return QSharedPointer<ExpressionOperator>(
        RuleOperatorRegistry<ExpressionOperator>::createOperator(ExpressionOperator::In));
}

void OptionsField::addOption(const QVariant& id, const QString& name, const QString& displayName,
                             Option::DisplayStyle displayStyle)
{
    m_options.append(Option(id, name, displayName, displayStyle));
}

OptionsField::Option OptionsField::findOptionByName(const QString& name) const
{
    for (const Option& candidate : m_options) {
        if (candidate.name == name)
            return candidate;
    }
    return {};
}

OptionsField::Option OptionsField::option(const QVariant& id) const
{
    for (const Option& candidate : m_options) {
        if (candidate.id == id)
            return candidate;
    }
    return {};
}

QString OptionsField::optionDisplayName(const QVariant& id) const
{
    return option(id).displayName;
}

QList<QVariant> OptionsField::optionIDs() const
{
    QList<QVariant> ids;
    for (const Option& candidate : m_options)
        ids.append(candidate.id);
    return ids;
}

QList<QString> OptionsField::optionDisplayNames() const
{
    QList<QString> names;
    for (const Option& candidate : m_options)
        names.append(candidate.displayName);
    return names;
}

QList<bool> OptionsField::optionVisibilities() const
{
    QList<bool> visible;
    for (const Option& candidate : m_options)
        visible.append(candidate.displayStyle == Option::Visible);
    return visible;
}
