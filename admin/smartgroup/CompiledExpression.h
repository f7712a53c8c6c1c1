#pragma once
// A flat form of a built evaluation tree, so that judging one client is a loop over ready-made
// steps rather than a walk over nodes that pass variants around. Leaves on the built-in client
// fields (name, comment, address, subnet, platform, iOS type) with the built-in operators are
// compiled to typed comparisons whose rule side is prepared once; every other leaf (directory
// groups, inventory queries, fields or operators of other classes) keeps its tree node and is
// asked for its value. Every leaf is still evaluated on every call, in the tree's order, and the
// answer is the tree's answer. The nodes must outlive this object (the builder owns both).

#include "admin/smartgroup/ExpressionEvaluationData.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ExpressionTreeValue;
class ExpressionTreeRuleOperatorValue;

class CompiledExpression {
public:
    // Null when the tree holds a logical node this form does not know; the tree is then used.
    static std::unique_ptr<CompiledExpression> compile(const ExpressionTreeValue* root);

    // user may be null only when the tree holds no leaf that reads it.
    bool evaluate(const PerUserExpressionData* user) const;

    enum class Source : quint8 { Name, Comment, Address, Subnet, Platform, IosType, Node };
    enum class Test : quint8 {
        Fixed, // the same answer for every known value
        Equal,
        Contains,
        Begins,
        Ends,
        Less,
        Greater,
        LessOrEqual,
        GreaterOrEqual,
        InTexts,
        NotInTexts,
        InNumbers,
    };

    struct Leaf {
        Source source = Source::Node;
        Test test = Test::Fixed;
        bool fixed = false;   // the answer of Test::Fixed
        bool unknown = false; // the answer when the field does not know the client's value
        QString text;
        QStringList texts;
        std::vector<qint32> numbers;
        const ExpressionTreeValue* node = nullptr;
    };

private:
    enum class Kind : quint8 { Leaf, Constant, And, Or };
    struct Step {
        Kind kind;
        bool constant;
        quint32 leaf;
    };

    struct ClientTexts;

    static Leaf compileLeaf(const ExpressionTreeValue* node);
    static bool compileTyped(const ExpressionTreeRuleOperatorValue* node, Leaf& leaf);
    bool leafResult(const Leaf& leaf, const PerUserExpressionData* user, const ClientTexts& texts) const;

    std::vector<Step> m_steps;
    std::vector<Leaf> m_leaves;
    bool m_readsAddress = false;
    mutable std::vector<quint8> m_stack;
};
