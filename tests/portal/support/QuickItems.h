#pragma once
// Finding and reading the items of a screen under test by their object names.

#include <QQuickItem>
#include <QString>

namespace portaltest {

// The first item below `item` (itself included) with that object name, or nullptr.
inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

inline QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

} // namespace portaltest
