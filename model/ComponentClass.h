#pragma once
// One component of the server's inventory schema (a kind of inventory object: "Client",
// "Application" ...) with its fields, and the process-wide registry of all components.
//
// The registry is filled as a whole from the schema document ("component/" of the inventory
// service) by setAllFromVariant and may be read from any thread meanwhile: every access holds
// the recursive mutex g_mxAllComponents(), and readers get copies, so nothing a reader holds
// changes when the registry is reloaded.

#include "model/ComponentField.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <mutex>

class ComponentClass {
public:
    QString name;
    QString baseComponent;
    QString displayName;
    QString description;
    QStringList hiddenFields;
    QList<ComponentField> ownFields;
    QString parent;
    // Copies of the child components as they stood when checkChildren ran.
    QList<ComponentClass> children;
    bool isPrivate = false;
    bool isClientComponent = false;
    bool isSubCategory = false;
    QStringList uniqueTogether;
    QStringList permissions;
    QString appLabel;

    // The registry: component name to component. Hold g_mxAllComponents() for every access.
    static QHash<QString, ComponentClass> g_allComponents;
    // The query model's word for all fields.
    static const QString AllKeyWord;

    // A copy of the registered component, or an empty one (empty name, no fields).
    static ComponentClass componentForName(const QString& name);
    static bool hasComponent(const QString& name);
    static QHash<QString, ComponentClass> allComponents(bool includePrivate);
    static bool allComponentsIsEmpty();
    static QList<ComponentClass> clientComponents();
    static QStringList clientComponentNames();
    static QList<ComponentClass> subCategoryComponents();

    // Builds a component from its map in the schema document; nothing is validated.
    static ComponentClass fromVariant(const QString& name, const QVariantMap& map);
    // Replaces the whole registry by the components of a schema document (one member per
    // component name), then lets every registered component collect its children.
    static void setAllFromVariant(const QVariantMap& document);

    // The first field with the column among the own fields, then up the base chain; an empty
    // field (type NoType) when none has it.
    ComponentField field(const QString& column) const;
    bool hasField(const QString& column) const;
    // Own fields in order, then those of the base chain.
    QList<ComponentField> fields() const;
    // fields() without the relations.
    QList<ComponentField> noJoinFields() const;
    // fields() that belong to a query's default columns.
    QList<ComponentField> defaultFields() const;
    // Rebuilds `children`: the registered components whose parent is this component or one of
    // its base chain, except the targets of relations listed in hiddenFields.
    void checkChildren();
};

// The registry's lock, created on first use. Recursive: the loader and checkChildren look
// components up while holding it. A standard mutex rather than Qt's, so that thread checkers
// see it (Qt's lock is taken inside a library they do not instrument).
std::recursive_mutex& g_mxAllComponents();

// "HXI" followed by the component name: the record class of that component.
QString inventoryClassName(const QString& componentName);

// A text the server sent, translated in `context`: the server's text is the source text, so
// without a translation it comes back unchanged. An absent text stays null.
QString translatedServerText(const QByteArray& context, const QString& text);
