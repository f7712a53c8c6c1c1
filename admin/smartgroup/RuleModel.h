#pragma once
// A smart-group rule tree as a Qt item model for an editing view: every logical rule is a node
// whose rows are its children, every expression rule a leaf; the root logical rule is not a row.
// An index's internal pointer is the raw Rule it stands for, valid until the next change of the
// tree. Used from the thread that owns it.

#include "admin/smartgroup/Rule.h"

#include <QAbstractItemModel>
#include <QSharedPointer>

class RuleModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit RuleModel(QObject* parent = nullptr);

    // A new "all" root without children; no reset is signalled.
    void defaultModel();
    QSharedPointer<Rule> root() const { return m_root; }
    // Shows another tree (for example one read from stored bytes); signals a reset.
    void setRoot(const QSharedPointer<Rule>& root);

    // The index's rule, or the root for an invalid index.
    Rule* nodeFromIndex(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // False, changing nothing, when the range goes past the last child.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool addAtEndOfRoot(const QSharedPointer<Rule>& rule);
    // Takes ownership; the rule is destroyed when it cannot be added.
    bool addAtEndOfRoot(Rule* rule);
    // Puts rule in the place of the rule at index.
    bool replaceChildExpr(const QModelIndex& index, const QSharedPointer<Rule>& rule);
    // Removes rule when it is a direct child of the root.
    void deleteRule(const Rule* rule);
    bool containsChildContent() const;
    bool hasFastEvaluationRule() const;

private:
    QSharedPointer<Rule> m_root;
};
