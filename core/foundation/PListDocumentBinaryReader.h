#pragma once
// Binary ("bplist00") property-list reading behind PListDocument.
//
// The data comes from outside: every offset, count and object reference is checked
// against the data, references that lead back into an object being read are left out,
// and nesting and the expanded size are bounded. Unreadable data gives an empty map.

#include <QByteArray>
#include <QVariantMap>

namespace PListBinary {

QVariantMap readDocument(const QByteArray& data);

} // namespace PListBinary
