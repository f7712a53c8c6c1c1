#pragma once
// Binary ("bplist00") property-list reading behind PListDocument and the portal's
// configuration reader. Needs nothing but Qt (it is part of hxshared).
//
// The data comes from outside: every offset, count and object reference is checked
// against the data, references that lead back into an object being read are left out,
// and nesting and the expanded size are bounded. Unreadable data gives an empty map.

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace PListBinary {

// The root object, whatever its kind; nothing when the data is no readable binary list.
std::optional<QVariant> readRoot(const QByteArray& data);

// The root dict; empty when the data is unreadable or its root is no dict.
QVariantMap readDocument(const QByteArray& data);

} // namespace PListBinary
