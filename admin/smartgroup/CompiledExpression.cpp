/*
 * Flattens a rule's expression tree into a list of steps in post-order and runs them on a byte
 * stack. compile turns each node that is neither constant nor logical into a leaf. If compileTyped
 * recognises its field and operator, the leaf compares client data with a value prepared once;
 * otherwise leafResult asks the tree node itself. Leaves hold plain node pointers, so the tree
 * must outlive the compiled object. evaluate writes to the shared m_stack although it is const, so
 * one object must not be evaluated by two threads at once.
 */
#include "admin/smartgroup/CompiledExpression.h"

#include "admin/smartgroup/ExpressionFields.h"
#include "admin/smartgroup/ExpressionOperators.h"
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/ExpressionTreeValues.h"
#include "admin/smartgroup/LogicalOperators.h"

#include <QHostAddress>

#include <typeinfo>

namespace {

// Matches the exact class, where dynamic_cast would also accept a subclass whose overridden
// behaviour the typed tests would bypass. Null gives false.
template <typename T, typename U>
bool is(const U* object)
{
    return object && typeid(*object) == typeid(T);
}

// The texts of a list whose elements are all texts; false for anything else.
bool textsOf(const QVariant& value, QStringList& out)
{
    // On false, out may already hold the texts before the first unsuitable item, so callers must
    // discard it.
    if (value.typeId() == QMetaType::QStringList) {
        out = value.toStringList();
        return true;
    }
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList& items = *static_cast<const QVariantList*>(value.constData());
    for (const QVariant& item : items) {
        if (item.typeId() != QMetaType::QString)
            return false;
        out.append(item.toString());
    }
    return true;
}

} // namespace

// The client's address and subnet as text, made once per call: an IPv4 address is written into
// a buffer of the call's own, anything else is formatted by QHostAddress.
struct CompiledExpression::ClientTexts {
    char16_t buffer[16];
    QString formatted;
    QStringView address;
    QStringView subnet;
    bool hasAddress = false;
    bool hasSubnet = false;

    explicit ClientTexts(const QHostAddress* ip)
    {
        // Both flags stay false here, which makes leafResult give the leaf's precomputed unknown
        // answer.
        if (!ip || ip->isNull())
            return;
        hasAddress = true;
        if (ip->protocol() == QAbstractSocket::IPv4Protocol) {
            const quint32 value = ip->toIPv4Address();
            qsizetype n = 0;
            for (int shift = 24; shift >= 0; shift -= 8) {
                const unsigned octet = (value >> shift) & 0xffu;
                if (octet >= 100)
                    buffer[n++] = char16_t(u'0' + octet / 100);
                if (octet >= 10)
                    buffer[n++] = char16_t(u'0' + octet / 10 % 10);
                buffer[n++] = char16_t(u'0' + octet % 10);
                if (shift)
                    buffer[n++] = u'.';
            }
            address = QStringView(buffer, n);
        } else {
            formatted = ip->toString();
            address = formatted;
        }
        // An address can be known while its subnet is not, hence the separate flag.
        if (const std::optional<QStringView> part = ClientIPSubnetField::subnetOf(address)) {
            subnet = *part;
            hasSubnet = true;
        }
    }
};

// Returns null for a null root, and also when a node with two sides has an operator other than
// exactly And or Or.
std::unique_ptr<CompiledExpression> CompiledExpression::compile(const ExpressionTreeValue* root)
{
    if (!root)
        return nullptr;
    auto compiled = std::unique_ptr<CompiledExpression>(new CompiledExpression);
    // Post-order without recursion: a wide rule is one long right-nested chain.
    struct Frame {
        const ExpressionTreeValue* node;
        // False on the first visit, when the operands are still to be scheduled; true on the
        // second, when their steps are in place and only the operator's own step is left.
        bool combine;
    };
    std::vector<Frame> pending{{root, false}};
    qsizetype depth = 0, maxDepth = 0;
    // Each pushed step leaves one more value on the evaluation stack, so depth mirrors the stack
    // height and maxDepth gives the size evaluate needs.
    const auto push = [&](Step step) {
        compiled->m_steps.push_back(step);
        maxDepth = std::max(maxDepth, ++depth);
    };
    while (!pending.empty()) {
        const Frame frame = pending.back();
        pending.pop_back();
        if (const auto* constant = dynamic_cast<const ExpressionTreeVariantValue*>(frame.node)) {
            // The constant is read once, at compile time; a later change in the node is not seen.
            push({Kind::Constant, constant->lastValue().toBool(), 0});
            continue;
        }
        const auto* logical = dynamic_cast<const ExpressionTreeLogicalValue*>(frame.node);
        if (!logical) {
            Leaf leaf = compileLeaf(frame.node);
            // Lets evaluate skip building the address text for rules that never look at it.
            if (leaf.source == Source::Address || leaf.source == Source::Subnet)
                compiled->m_readsAddress = true;
            compiled->m_leaves.push_back(std::move(leaf));
            push({Kind::Leaf, false, quint32(compiled->m_leaves.size() - 1)});
            continue;
        }
        if (frame.combine) {
            // The first visit admitted only And and Or, so anything that is not And must be Or
            // here. Two operands become one result, hence the lower depth.
            compiled->m_steps.push_back({is<OperatorAndOperator>(logical->logicalOperator()) ? Kind::And : Kind::Or,
                                         false, 0});
            --depth;
            continue;
        }
        const ExpressionTreeValue* left = logical->left();
        const ExpressionTreeValue* right = logical->right();
        if (left && right) {
            const LogicalOperator* op = logical->logicalOperator();
            if (!is<OperatorAndOperator>(op) && !is<OperatorOrOperator>(op))
                return nullptr;
            // The vector is taken from the back, so the order is reversed: left comes out first,
            // then right, then the operator. (A or B) and C becomes A, B, Or, C, And, with a
            // maxDepth of 2.
            pending.push_back({frame.node, true});
            pending.push_back({right, false});
            pending.push_back({left, false});
        } else if (left || right) {
            // One side: its value passes through unchanged.
            pending.push_back({left ? left : right, false});
        } else {
            // Neither: the node's result is never set and reads as false.
            push({Kind::Constant, false, 0});
        }
    }
    // evaluate does no bounds check, so any new kind of step has to be counted in depth as well.
    compiled->m_stack.resize(size_t(maxDepth));
    return compiled;
}

CompiledExpression::Leaf CompiledExpression::compileLeaf(const ExpressionTreeValue* node)
{
    Leaf leaf;
    leaf.node = node;
    const auto* comparison = dynamic_cast<const ExpressionTreeRuleOperatorValue*>(node);
    if (!comparison || !compileTyped(comparison, leaf)) {
        // A failed attempt may have left a source, texts or numbers behind, so the leaf starts
        // afresh with nothing but its node.
        leaf = Leaf();
        leaf.node = node;
    }
    return leaf;
}

// Fills the leaf for a direct comparison, or returns false to leave the decision to the tree node.
// Declining costs only speed, so whatever is not known to give the same answer must return false.
bool CompiledExpression::compileTyped(const ExpressionTreeRuleOperatorValue* node, Leaf& leaf)
{
    const auto* fieldNode = dynamic_cast<const ExpressionTreeVariantField*>(node->left());
    const auto* valueNode = dynamic_cast<const ExpressionTreeVariantFieldValue*>(node->right());
    const ExpressionOperator* op = node->expressionOperator();
    if (!fieldNode || !valueNode || !op || !valueNode->rule())
        return false;
    const ExpressionField* field = fieldNode->field();
    const ExpressionField* ruleField = valueNode->rule()->field().data();
    // Both sides must refer to the same field object; otherwise the rule's value would be prepared
    // by a different field from the one read from the client.
    if (!field || field != ruleField)
        return false;

    if (is<ClientNameField>(field))
        leaf.source = Source::Name;
    else if (is<ClientCommentField>(field))
        leaf.source = Source::Comment;
    else if (is<ClientIPAddressField>(field))
        leaf.source = Source::Address;
    else if (is<ClientIPSubnetField>(field))
        leaf.source = Source::Subnet;
    else if (is<ClientOSPlatformField>(field))
        leaf.source = Source::Platform;
    else if (is<IOSDeviceTypeField>(field))
        leaf.source = Source::IosType;
    else
        return false;

    // These fields prepare the rule's value from the value alone, so once is enough.
    const ExpressionEvaluationData noData;
    const PerUserExpressionData noUser;
    const QVariant rhs = field->transformValueForEvaluation(valueNode->rule()->value(), noData, noUser);
    // What the operator says of a client whose value the field does not know.
    leaf.unknown = op->matches(QVariant(false), rhs);

    if (leaf.source == Source::Platform || leaf.source == Source::IosType) {
        // The client's code is compared as decimal text with the listed texts.
        QStringList texts;
        if (!is<OperatorInOperator>(op) || rhs.typeId() != QMetaType::QStringList || !textsOf(rhs, texts))
            return false;
        // Only a text that is exactly the decimal form of a number can equal the client's code.
        // "7" is kept, while "07" and "+7" convert to 7 but do not print back the same, and "x"
        // does not convert. If none remain, no known code matches.
        for (const QString& text : std::as_const(texts)) {
            bool ok = false;
            const qint32 number = text.toInt(&ok);
            if (ok && QString::number(number) == text)
                leaf.numbers.push_back(number);
        }
        leaf.test = Test::InNumbers;
        return true;
    }

    const bool rhsIsText = rhs.typeId() == QMetaType::QString;
    if (is<OperatorEqualOperator>(op)) {
        if (!rhsIsText)
            return false;
        leaf.test = Test::Equal;
        leaf.text = rhs.toString();
    } else if (is<OperatorContainsOperator>(op) || is<OperatorBeginsWithOperator>(op)
               || is<OperatorEndsWithOperator>(op)) {
        leaf.test = is<OperatorContainsOperator>(op) ? Test::Contains
                  : is<OperatorBeginsWithOperator>(op) ? Test::Begins
                                                       : Test::Ends;
        // These three take a value of any type by its text, so a number 12 is searched for as
        // "12", whereas equality above insists on a text.
        leaf.text = rhs.toString();
    } else if (is<OperatorLessThanOperator>(op) || is<OperatorGreaterThanOperator>(op)
               || is<OperatorLessThanOrEqualOperator>(op) || is<OperatorGreaterThanOrEqualOperator>(op)) {
        if (!rhs.isValid()) {
            // Any text sorts before nothing: the same answer for every client text.
            leaf.test = Test::Fixed;
            // With nothing to compare against, the operator is asked once with an empty text, and
            // its answer is stored for all clients with a known value.
            leaf.fixed = op->matches(QVariant(QString()), rhs);
            return true;
        }
        if (!rhsIsText)
            return false;
        leaf.test = is<OperatorLessThanOperator>(op) ? Test::Less
                  : is<OperatorGreaterThanOperator>(op) ? Test::Greater
                  : is<OperatorLessThanOrEqualOperator>(op) ? Test::LessOrEqual
                                                            : Test::GreaterOrEqual;
        leaf.text = rhs.toString();
    } else if (is<OperatorInOperator>(op) || is<OperatorNotInOperator>(op)) {
        if (!textsOf(rhs, leaf.texts))
            return false;
        leaf.test = is<OperatorInOperator>(op) ? Test::InTexts : Test::NotInTexts;
    } else {
        return false;
    }
    return true;
}

namespace {

// Equality, the substring tests and the lists respect case, while the four orderings ignore it. So
// "abc" is not Equal to "ABC", yet both LessOrEqual and GreaterOrEqual hold.
bool textTest(const CompiledExpression::Leaf& leaf, QStringView value)
{
    using Test = CompiledExpression::Test;
    switch (leaf.test) {
    case Test::Fixed:
        return leaf.fixed;
    case Test::Equal:
        return value == leaf.text;
    case Test::Contains:
        return value.contains(leaf.text, Qt::CaseSensitive);
    case Test::Begins:
        return value.startsWith(leaf.text, Qt::CaseSensitive);
    case Test::Ends:
        return value.endsWith(leaf.text, Qt::CaseSensitive);
    case Test::Less:
        return value.compare(leaf.text, Qt::CaseInsensitive) < 0;
    case Test::Greater:
        // All four orderings are built from "less than": Greater swaps the sides, and the OrEqual
        // forms negate the opposite test.
        return QStringView(leaf.text).compare(value, Qt::CaseInsensitive) < 0;
    case Test::LessOrEqual:
        return !(QStringView(leaf.text).compare(value, Qt::CaseInsensitive) < 0);
    case Test::GreaterOrEqual:
        return !(value.compare(leaf.text, Qt::CaseInsensitive) < 0);
    case Test::InTexts:
    case Test::NotInTexts: {
        bool found = false;
        for (const QString& text : leaf.texts) {
            if (value == text) {
                found = true;
                break;
            }
        }
        // One comparison serves both tests: for a text not in the list, found is false, which
        // gives false for InTexts and true for NotInTexts.
        return found == (leaf.test == Test::InTexts);
    }
    // Number leaves are decided by holds in leafResult, not here.
    case Test::InNumbers:
        break;
    }
    return false;
}

bool holds(const std::vector<qint32>& numbers, qint32 value)
{
    for (qint32 number : numbers) {
        if (number == value)
            return true;
    }
    return false;
}

} // namespace

// Name, comment, platform and device type read user directly, so it must not be null for rules
// with such leaves. Address and subnet use only the prepared texts.
bool CompiledExpression::leafResult(const Leaf& leaf, const PerUserExpressionData* user,
                                    const ClientTexts& texts) const
{
    switch (leaf.source) {
    case Source::Name:
        return textTest(leaf, user->clientName);
    case Source::Comment:
        return textTest(leaf, user->clientComment);
    case Source::Address:
        return texts.hasAddress ? textTest(leaf, texts.address) : leaf.unknown;
    case Source::Subnet:
        return texts.hasSubnet ? textTest(leaf, texts.subnet) : leaf.unknown;
    case Source::Platform:
        return user->platformKnown ? holds(leaf.numbers, user->platform) : leaf.unknown;
    case Source::IosType:
        return user->iosDeviceTypeKnown ? holds(leaf.numbers, user->iosDeviceType) : leaf.unknown;
    case Source::Node:
        // The node is given no user, so it answers from whatever state the tree holds at that
        // moment.
        return leaf.node->value().toBool();
    }
    return false;
}

bool CompiledExpression::evaluate(const PerUserExpressionData* user) const
{
    // Built once per call, so several address and subnet leaves share the same text.
    const ClientTexts texts(m_readsAddress && user ? &user->ipAddress : nullptr);
    quint8* top = m_stack.data();
    for (const Step& step : m_steps) {
        switch (step.kind) {
        case Kind::Leaf:
            *top++ = leafResult(m_leaves[step.leaf], user, texts) ? 1 : 0;
            break;
        case Kind::Constant:
            *top++ = step.constant ? 1 : 0;
            break;
        // The right operand is popped and combined into the left one's slot. Both sides have
        // already been computed, so there is no short circuit: with A = 0 and B = 1, the slot goes
        // from 0 to 0 & 1 = 0.
        case Kind::And:
            --top;
            top[-1] = quint8(top[-1] & top[0]);
            break;
        case Kind::Or:
            --top;
            top[-1] = quint8(top[-1] | top[0]);
            break;
        }
    }
    // A finished run leaves its single result in the first slot; without any steps nothing was
    // pushed and the answer is false.
    return top != m_stack.data() && m_stack[0] != 0;
}
