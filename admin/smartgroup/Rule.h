#pragma once
// A node of a smart-group rule tree: logical rules join their children with "all" or "any",
// expression rules compare one field of the client with the administrator's value.
// A logical rule owns its children; each child's parent pointer names the rule whose list holds
// it. A tree is edited by one thread at a time; evaluators only read it.

#include "admin/smartgroup/RuleOperator.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class Rule {
public:
    Rule() = default;
    Rule(Rule* parent, const QSharedPointer<RuleOperator>& op) : m_parent(parent), m_operator(op) {}
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;
    virtual ~Rule() = default;

    virtual QString description() const = 0;

    Rule* parent() const { return m_parent; }
    void setParent(Rule* parent) { m_parent = parent; }
    QSharedPointer<RuleOperator> ruleOperator() const { return m_operator; }

    // Set on the root of a tree read from stored bytes; never stored.
    bool fastEvaluation() const { return m_fastEvaluation; }
    void setFastEvaluation(bool fast) { m_fastEvaluation = fast; }

    // A new tree owned by the caller, or null: JSON when the bytes start with "{", else the
    // legacy binary stream. The flag becomes the root's fast-evaluation flag.
    static Rule* constructFromByteArray(const QByteArray& bytes, bool fastEvaluation);
    // The JSON document of the tree rooted here; empty when it cannot be stored.
    QByteArray storeToByteArray() const;
    QVariantMap storeToJson() const;

protected:
    void setRuleOperator(const QSharedPointer<RuleOperator>& op) { m_operator = op; }

private:
    bool m_fastEvaluation = false;
    Rule* m_parent = nullptr;
    QSharedPointer<RuleOperator> m_operator;
};
