// The rule item model: rows, parents and the edits an editor makes, with the tree they leave.
#include "admin/smartgroup/ExpressionRule.h"
#include "admin/smartgroup/LogicalRule.h"
#include "admin/smartgroup/RuleModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

namespace {

// Gives an expression rule on ClientName with the operator Is, so that the text set as its value
// is also what shape() prints for it. It comes back as the base type and belongs to no tree yet.
QSharedPointer<Rule> named(const QString& name)
{
    auto rule = QSharedPointer<ExpressionRule>::create(ExpressionField::ClientName, ExpressionOperator::Is);
    rule->setValue(name);
    return rule;
}

// The tree below a rule as text: expression rules by value, logical rules as op(children).
QString shape(const Rule* rule)
{
    // A null rule fails this cast and the next one too, so it prints as "?" and shows up as a text
    // mismatch instead of a crash.
    if (const auto* expression = dynamic_cast<const ExpressionRule*>(rule))
        return expression->value().toString();
    const auto* logical = dynamic_cast<const LogicalRule*>(rule);
    if (!logical)
        return QStringLiteral("?");
    QStringList parts;
    // The check in this loop has to be an EXPECT, since the ASSERT macros can only be used in
    // functions returning void. A wrong parent is reported and the walk still goes on.
    for (const auto& child : logical->children()) {
        // Every child names its holder.
        EXPECT_EQ(child->parent(), logical);
        parts.append(shape(child.data()));
    }
    // An "all" rule holding a and an "any" of c and d prints as all(a,any(c,d)). Without children
    // the brackets stay empty, as in "any()".
    return logical->logicalOperator()->name() + "(" + parts.join(",") + ")";
}

} // namespace

TEST(RuleModel, NewModelHasAnInvisibleAllRoot)
{
    RuleModel model;
    // The root is not a row of its own: the row count without an index is the number of the root's
    // children.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_FALSE(model.containsChildContent());
    EXPECT_FALSE(model.hasFastEvaluationRule());
    EXPECT_EQ(shape(model.root().data()), "all()");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Expression")));
    // The header text exists for one combination only: section 0, horizontal, display role. The
    // three checks from here on change one of these at a time.
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
}

TEST(RuleModel, IndexesParentsAndRowCounts)
{
    RuleModel model;
    const auto first = named("a");
    auto nested = QSharedPointer<LogicalRule>::create(LogicalOperator::Any);
    // The children go in while the rule is still outside the model, so the model later gains the
    // whole subtree as a single top-level row.
    nested->addChild(named("b"));
    nested->addChild(named("c"));
    ASSERT_TRUE(model.addAtEndOfRoot(first));
    ASSERT_TRUE(model.addAtEndOfRoot(nested));
    EXPECT_TRUE(model.containsChildContent());
    EXPECT_EQ(first->parent(), model.root().data());

    const QModelIndex row0 = model.index(0, 0);
    const QModelIndex row1 = model.index(1, 0);
    EXPECT_EQ(model.nodeFromIndex(row0), first.data());
    // Top-level rows report an invalid parent, because the root has no index. An invalid index
    // therefore stands for the root wherever a parent is passed.
    EXPECT_FALSE(model.parent(row0).isValid());
    EXPECT_FALSE(model.parent(row1).isValid());
    EXPECT_EQ(model.rowCount(row0), 0);
    EXPECT_EQ(model.rowCount(row1), 2);
    // The nested rule has two children, but they hang below column 0. An invalid index would give
    // the root's count, which is 2 here, so 0 is really the answer for column 1.
    EXPECT_EQ(model.rowCount(model.index(1, 1)), 0);

    const QModelIndex inner = model.index(0, 0, row1);
    ASSERT_TRUE(inner.isValid());
    EXPECT_EQ(model.nodeFromIndex(inner), nested->child(0).data());
    // Index equality covers row, column, internal pointer and model, so parent() must rebuild
    // exactly the index that index(1, 0) handed out.
    EXPECT_EQ(model.parent(inner), row1);
    // The nested rule has rows 0 and 1, so row 2 is past the end. A negative row and a row below
    // an expression rule give an invalid index as well.
    EXPECT_FALSE(model.index(2, 0, row1).isValid());
    EXPECT_FALSE(model.index(-1, 0).isValid());
    EXPECT_FALSE(model.index(0, 0, row0).isValid());
    EXPECT_FALSE(model.data(row0).isValid());
    EXPECT_TRUE(model.setData(row0, 5));
}

TEST(RuleModel, EditsLeaveTheExpectedTree)
{
    using Edit = std::function<bool(RuleModel&)>;
    // One edit and what it must leave behind. The last two fields count signals and not rows:
    // taking out two neighbours with one removeRows call is a single rowsRemoved.
    struct Row {
        const char* name;
        Edit edit;
        bool result;
        const char* tree;
        int rowsInserted;
        int rowsRemoved;
    };
    // Every row starts from all(a,b,any(c,d)).
    const Row rows[] = {
        {"AppendAtEnd", [](RuleModel& m) { return m.addAtEndOfRoot(named("e")); }, true, "all(a,b,any(c,d),e)", 1, 0},
        {"AppendRawPointer", [](RuleModel& m) { return m.addAtEndOfRoot(new ExpressionRule(ExpressionField::ClientName, ExpressionOperator::Is)); },
         true, "all(a,b,any(c,d),)", 1, 0},
        {"RemoveFirstTwo", [](RuleModel& m) { return m.removeRows(0, 2); }, true, "all(any(c,d))", 0, 1},
        {"RemovePastTheEnd", [](RuleModel& m) { return m.removeRows(2, 2); }, false, "all(a,b,any(c,d))", 0, 0},
        {"RemoveInsideNested", [](RuleModel& m) { return m.removeRows(1, 1, m.index(2, 0)); }, true, "all(a,b,any(c))", 0, 1},
        {"RemoveBelowALeaf", [](RuleModel& m) { return m.removeRows(0, 1, m.index(0, 0)); }, false, "all(a,b,any(c,d))", 0, 0},
        {"ReplaceRow0", [](RuleModel& m) { return m.replaceChildExpr(m.index(0, 0), named("x")); }, true, "all(x,b,any(c,d))", 1, 1},
        {"ReplaceNestedRow1", [](RuleModel& m) { return m.replaceChildExpr(m.index(1, 0, m.index(2, 0)), named("y")); }, true, "all(a,b,any(c,y))", 1, 1},
        {"ReplaceRoot", [](RuleModel& m) { return m.replaceChildExpr(QModelIndex(), named("z")); }, false, "all(a,b,any(c,d))", 0, 0},
        {"MoveLastToFront", [](RuleModel& m) {
             // A move is a removal and an insert of the same rule.
             const QSharedPointer<Rule> moved = m.root().dynamicCast<LogicalRule>()->child(2);
             // The shared pointer above keeps the nested rule alive between its removal from row 2
             // and its return at row 0.
             auto* root = static_cast<LogicalRule*>(m.root().data());
             // Step by step: all(a,b), then all(any(c,d),b), then all(any(c,d),a,b). The last step
             // goes straight to the rule and not through the model, so it sends no signal. That
             // leaves one insert, from the replacement, and two removals. The comma expression
             // makes the result true once both model calls have succeeded.
             return m.removeRows(2, 1) && m.replaceChildExpr(m.index(0, 0), moved) && (root->addChildAtIndex(named("a"), 1), true);
         }, true, "all(any(c,d),a,b)", 1, 2},
        {"ChangeOperatorOfNested", [](RuleModel& m) {
             // The operator is changed on the rule itself, so the model reports no rows coming or
             // going, and the children c and d stay where they are.
             static_cast<LogicalRule*>(m.nodeFromIndex(m.index(2, 0)))->setOperatorType(LogicalOperator::All);
             return m.index(0, 0, m.index(2, 0)).isValid();
         }, true, "all(a,b,all(c,d))", 0, 0},
        {"ChangeFieldOfLeaf", [](RuleModel& m) {
             auto* leaf = static_cast<ExpressionRule*>(m.nodeFromIndex(m.index(1, 0)));
             // A field change puts the operator back to the first one the new field offers. For
             // ClientComment that is Is, so the check below holds. The value b is kept, since
             // ClientName does not ask for clearing.
             leaf->setFieldType(ExpressionField::ClientComment);
             return leaf->expressionOperator()->type() == ExpressionOperator::Is;
         }, true, "all(a,b,any(c,d))", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RuleModel model;
        model.addAtEndOfRoot(named("a"));
        model.addAtEndOfRoot(named("b"));
        auto nested = QSharedPointer<LogicalRule>::create(LogicalOperator::Any);
        nested->addChild(named("c"));
        nested->addChild(named("d"));
        model.addAtEndOfRoot(nested);
        // The spies start after the tree is built, so the four inserts of the setup are not
        // counted.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The edit must run before the tree and the counts below are read, and it runs once per
        // row on a model of its own.
        EXPECT_EQ(row.edit(model), row.result);
        EXPECT_EQ(shape(model.root().data()), QString(row.tree));
        EXPECT_EQ(inserted.count(), row.rowsInserted);
        EXPECT_EQ(removed.count(), row.rowsRemoved);
    }
}

TEST(RuleModel, RemovedAndReplacedRulesLoseTheirParent)
{
    RuleModel model;
    // The test holds its own pointers to both rules, so they outlive their place in the model and
    // their parent can still be asked for.
    const auto a = named("a");
    const auto b = named("b");
    model.addAtEndOfRoot(a);
    model.addAtEndOfRoot(b);
    EXPECT_TRUE(model.replaceChildExpr(model.index(0, 0), named("x")));
    EXPECT_EQ(a->parent(), nullptr);
    // The rows are x and b by now, as x took the place of a.
    EXPECT_TRUE(model.removeRows(0, 2));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RuleModel, DeleteRuleLooksOnlyAtTheRootsChildren)
{
    RuleModel model;
    const auto a = named("a");
    auto nested = QSharedPointer<LogicalRule>::create(LogicalOperator::Any);
    const auto deep = named("deep");
    nested->addChild(deep);
    model.addAtEndOfRoot(a);
    model.addAtEndOfRoot(nested);
    // The rule sits one level down, inside the nested one, so the call finds nothing among the
    // root's children and the tree stays whole.
    model.deleteRule(deep.data());
    EXPECT_EQ(shape(model.root().data()), "all(a,any(deep))");
    model.deleteRule(a.data());
    EXPECT_EQ(shape(model.root().data()), "all(any(deep))");
}

TEST(RuleModel, ATreeReadFromStorageReportsFastEvaluation)
{
    RuleModel model;
    const QByteArray stored =
        R"({"criteria":{"expressions":[{"data_type":"string","operator":"is","qualifier":"a","source":"client_name"}],"logic":"any"},"type":"smart_group","version":2})";
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The reader returns a plain pointer, and the shared pointer made here becomes its owner.
    // Setting the root is announced as one model reset and not as row inserts.
    model.setRoot(QSharedPointer<Rule>(Rule::constructFromByteArray(stored, true)));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_TRUE(model.hasFastEvaluationRule());
    // The stored "logic" becomes the root's operator and the "qualifier" becomes the value of its
    // one expression rule.
    EXPECT_EQ(shape(model.root().data()), "any(a)");
    EXPECT_EQ(model.rowCount(), 1);
    // With a null root the flag falls back to false, and adding fails because there is no rule to
    // hold the child.
    model.setRoot(QSharedPointer<Rule>());
    EXPECT_FALSE(model.hasFastEvaluationRule());
    EXPECT_FALSE(model.addAtEndOfRoot(named("x")));
}
