#include "admin/smartgroup/RuleModel.h"

#include "admin/smartgroup/LogicalRule.h"

#include <QCoreApplication>

RuleModel::RuleModel(QObject* parent) : QAbstractItemModel(parent)
{
    defaultModel();
}

void RuleModel::defaultModel()
{
    m_root = QSharedPointer<Rule>(new LogicalRule(LogicalOperator::All));
}

void RuleModel::setRoot(const QSharedPointer<Rule>& root)
{
    beginResetModel();
    m_root = root;
    endResetModel();
}

Rule* RuleModel::nodeFromIndex(const QModelIndex& index) const
{
    if (index.isValid())
        return static_cast<Rule*>(index.internalPointer());
    return m_root.data();
}

QModelIndex RuleModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0)
        return {};
    const auto* logical = dynamic_cast<const LogicalRule*>(nodeFromIndex(parent));
    if (!logical || row >= logical->children().size())
        return {};
    Rule* child = logical->children().at(row).data();
    if (!child)
        return {};
    return createIndex(row, column, child);
}

QModelIndex RuleModel::parent(const QModelIndex& index) const
{
    const Rule* node = nodeFromIndex(index);
    Rule* parentRule = node ? node->parent() : nullptr;
    const Rule* grandParent = parentRule ? parentRule->parent() : nullptr;
    const auto* logical = dynamic_cast<const LogicalRule*>(grandParent);
    if (!parentRule || !logical)
        return {};
    return createIndex(logical->rowOfChild(parentRule), 0, parentRule);
}

int RuleModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const auto* logical = dynamic_cast<const LogicalRule*>(nodeFromIndex(parent));
    return logical ? int(logical->children().size()) : 0;
}

int RuleModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant RuleModel::data(const QModelIndex&, int) const
{
    return {};
}

bool RuleModel::setData(const QModelIndex&, const QVariant&, int)
{
    return true;
}

QVariant RuleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QCoreApplication::translate("RuleModel", "Expression");
    return {};
}

bool RuleModel::removeRows(int row, int count, const QModelIndex& parent)
{
    auto* logical = dynamic_cast<LogicalRule*>(nodeFromIndex(parent));
    if (!logical || row < 0 || count < 1 || logical->children().size() < qsizetype(row) + count)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        if (!logical->removeChild(row))
            break;
    }
    endRemoveRows();
    return true;
}

bool RuleModel::addAtEndOfRoot(const QSharedPointer<Rule>& rule)
{
    auto* root = dynamic_cast<LogicalRule*>(m_root.data());
    if (!root)
        return false;
    const int row = int(root->children().size());
    beginInsertRows(QModelIndex(), row, row);
    root->addChild(rule);
    endInsertRows();
    return true;
}

bool RuleModel::addAtEndOfRoot(Rule* rule)
{
    return addAtEndOfRoot(QSharedPointer<Rule>(rule));
}

bool RuleModel::replaceChildExpr(const QModelIndex& index, const QSharedPointer<Rule>& rule)
{
    Rule* old = nodeFromIndex(index);
    if (!old)
        return false;
    auto* parentRule = dynamic_cast<LogicalRule*>(old->parent());
    if (!parentRule)
        return false;
    const QModelIndex parentIndex = index.model() ? parent(index) : QModelIndex();
    const int row = parentRule->rowOfChild(old);
    removeRows(index.row(), 1, parentIndex);
    beginInsertRows(parentIndex, index.row(), index.row());
    if (row >= 0 && row < parentRule->children().size())
        parentRule->addChildAtIndex(rule, row);
    else
        parentRule->addChild(rule);
    endInsertRows();
    return true;
}

void RuleModel::deleteRule(const Rule* rule)
{
    for (int i = 0; i < rowCount(); ++i) {
        const QModelIndex candidate = index(i, 0);
        if (nodeFromIndex(candidate) == rule)
            removeRows(i, 1, parent(candidate));
    }
}

bool RuleModel::containsChildContent() const
{
    const auto* root = dynamic_cast<const LogicalRule*>(m_root.data());
    return root && !root->children().isEmpty();
}

bool RuleModel::hasFastEvaluationRule() const
{
    return m_root && m_root->fastEvaluation();
}
