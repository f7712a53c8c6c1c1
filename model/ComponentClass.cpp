/*
 * Holds the inventory component schema in one process-wide table, fills it from the server's
 * document and answers questions about components, their fields and their children. Loading
 * replaces the whole table in two passes: first each component is read, then each gets its list of
 * children, which needs all the others in place. Field questions look at a component's own fields
 * and then climb its chain of bases by name, one table lookup a step. The table is guarded by one
 * recursive mutex, and the queries return copies, so that callers hold nothing inside it.
 */
#include "model/ComponentClass.h"

#include "core/foundation/Constants.h"

#include <QCoreApplication>
#include <QSet>

QHash<QString, ComponentClass> ComponentClass::g_allComponents;
const QString ComponentClass::AllKeyWord = QStringLiteral("*");

// Recursive because calls nest: setAllFromVariant holds the lock while checkChildren takes it
// again, and so does componentForName for each base. A plain mutex would deadlock there. The local
// static is created on first use.
std::recursive_mutex& g_mxAllComponents()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// The class name serves as the translation context: "Font" gives "HXIFont".
QString inventoryClassName(const QString& componentName)
{
    return QStringLiteral("HXI%1").arg(componentName);
}

QString translatedServerText(const QByteArray& context, const QString& text)
{
    if (text.isEmpty())
        return text;
    // translate() falls back to the source text if it finds no translation; the temporary arrays
    // live until the call returns.
    return QCoreApplication::translate(context.constData(), text.toUtf8().constData());
}

namespace {

QString translated(const QString& componentName, const QString& text)
{
    return translatedServerText(inventoryClassName(componentName).toUtf8(), text);
}

// Walks the base chain of `start` (not included) through the registry, calling `visit` with
// each registered base until it returns true, the chain ends or it comes back to a component
// already seen (the schema should have no loops; this keeps a bad one from hanging us).
template <typename Visit>
void forEachBase(const ComponentClass& start, Visit visit)
{
    // Seeding the set with the start ends a loop back to it: for A with base B and B with base A,
    // only B is visited.
    QSet<QString> seen{start.name};
    QString next = start.baseComponent;
    while (!next.isEmpty() && !seen.contains(next)) {
        seen.insert(next);
        // The base is a local copy, so a visitor must copy what it wants to keep.
        const ComponentClass base = ComponentClass::componentForName(next);
        if (base.name.isEmpty())
            return;
        if (visit(base))
            return;
        next = base.baseComponent;
    }
}

const ComponentField* ownField(const ComponentClass& component, const QString& column)
{
    // The first match wins if a column occurs twice. The pointer leads into the component's own
    // list and is valid only while that list is unchanged.
    for (const ComponentField& field : component.ownFields) {
        if (field.column == column)
            return &field;
    }
    return nullptr;
}

} // namespace

ComponentClass ComponentClass::componentForName(const QString& name)
{
    std::lock_guard lock(g_mxAllComponents());
    // An unknown name gives a default component with an empty name, which forEachBase takes as the
    // end of the chain.
    return g_allComponents.value(name);
}

bool ComponentClass::hasComponent(const QString& name)
{
    std::lock_guard lock(g_mxAllComponents());
    return g_allComponents.contains(name);
}

QHash<QString, ComponentClass> ComponentClass::allComponents(bool includePrivate)
{
    std::lock_guard lock(g_mxAllComponents());
    if (includePrivate)
        return g_allComponents;
    QHash<QString, ComponentClass> result;
    for (auto it = g_allComponents.cbegin(); it != g_allComponents.cend(); ++it) {
        if (!it.value().isPrivate)
            result.insert(it.key(), it.value());
    }
    return result;
}

bool ComponentClass::allComponentsIsEmpty()
{
    std::lock_guard lock(g_mxAllComponents());
    return g_allComponents.isEmpty();
}

QList<ComponentClass> ComponentClass::clientComponents()
{
    std::lock_guard lock(g_mxAllComponents());
    QList<ComponentClass> result;
    for (const ComponentClass& component : std::as_const(g_allComponents)) {
        if (component.isClientComponent)
            result.append(component);
    }
    return result;
}

QStringList ComponentClass::clientComponentNames()
{
    QStringList names;
    for (const ComponentClass& component : clientComponents())
        names.append(component.name);
    return names;
}

QList<ComponentClass> ComponentClass::subCategoryComponents()
{
    std::lock_guard lock(g_mxAllComponents());
    QList<ComponentClass> result;
    for (const ComponentClass& component : std::as_const(g_allComponents)) {
        if (component.isSubCategory)
            result.append(component);
    }
    return result;
}

ComponentClass ComponentClass::fromVariant(const QString& name, const QVariantMap& map)
{
    using namespace InventoryJsonKeys;
    ComponentClass component;
    component.name = name;
    component.description = translated(name, map.value(kDescription).toString());
    component.displayName = translated(name, map.value(kDisplayName).toString());
    component.hiddenFields = map.value(kHiddenFields).toStringList();
    component.baseComponent = map.value(kBaseComponent).toString();
    const QVariantList fields = map.value(kFields).toList();
    // Each field is given the component as built so far: its name and base are set, its parent and
    // flags are not.
    for (const QVariant& entry : fields)
        component.ownFields.append(ComponentField::fromVariant(component, entry.toMap()));
    component.parent = map.value(kParent).toString();
    component.isPrivate = map.value(kPrivate).toBool();
    component.isClientComponent = map.value(kIsClientComponent).toBool();
    component.isSubCategory = map.value(kIsSubCategory).toBool();
    component.uniqueTogether = map.value(kUniqueTogether).toStringList();
    component.permissions = map.value(kPermissions).toStringList();
    component.appLabel = map.value(kAppLabel).toString();
    return component;
}

void ComponentClass::setAllFromVariant(const QVariantMap& document)
{
    std::lock_guard lock(g_mxAllComponents());
    g_allComponents.clear();
    for (auto it = document.cbegin(); it != document.cend(); ++it)
        g_allComponents.insert(it.key(), fromVariant(it.key(), it.value().toMap()));
    // checkChildren only reads the table and changes the one component, so the iterator stays
    // valid.
    for (auto it = g_allComponents.begin(); it != g_allComponents.end(); ++it)
        it.value().checkChildren();
}

ComponentField ComponentClass::field(const QString& column) const
{
    if (const ComponentField* found = ownField(*this, column))
        return *found;
    // Stays a default field if no base has the column either; hasField tells the two cases apart.
    ComponentField result;
    forEachBase(*this, [&](const ComponentClass& base) {
        if (const ComponentField* found = ownField(base, column)) {
            result = *found;
            return true;
        }
        return false;
    });
    return result;
}

bool ComponentClass::hasField(const QString& column) const
{
    if (ownField(*this, column))
        return true;
    bool found = false;
    forEachBase(*this, [&](const ComponentClass& base) {
        found = ownField(base, column) != nullptr;
        return found;
    });
    return found;
}

QList<ComponentField> ComponentClass::fields() const
{
    // Own fields come first, then those of each base from the nearest outward. A column that a
    // base declares again appears twice.
    QList<ComponentField> result = ownFields;
    forEachBase(*this, [&](const ComponentClass& base) {
        result.append(base.ownFields);
        return false;
    });
    return result;
}

QList<ComponentField> ComponentClass::noJoinFields() const
{
    QList<ComponentField> result;
    for (const ComponentField& field : fields()) {
        if (field.multiple == 0)
            result.append(field);
    }
    return result;
}

QList<ComponentField> ComponentClass::defaultFields() const
{
    QList<ComponentField> result;
    for (const ComponentField& field : fields()) {
        if (field.defaultInQuery)
            result.append(field);
    }
    return result;
}

void ComponentClass::checkChildren()
{
    children.clear();
    std::lock_guard lock(g_mxAllComponents());

    // A hidden field hides the component it relates to only if its multiple is not 0.
    QSet<QString> hiddenTargets;
    for (const ComponentField& field : fields()) {
        if (field.multiple != 0 && hiddenFields.contains(field.column))
            hiddenTargets.insert(field.relatedComponent);
    }

    // Children of a base count as children here as well: if B has base A and C has parent A, C is
    // listed under both A and B.
    QSet<QString> chain{name};
    forEachBase(*this, [&](const ComponentClass& base) {
        chain.insert(base.name);
        return false;
    });

    for (const ComponentClass& candidate : std::as_const(g_allComponents)) {
        if (chain.contains(candidate.parent) && !hiddenTargets.contains(candidate.name)) {
            // Copy first: the candidate may be this very component.
            ComponentClass copy = candidate;
            children.append(std::move(copy));
        }
    }
}
