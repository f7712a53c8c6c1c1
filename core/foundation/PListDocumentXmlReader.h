#pragma once
// XML property-list reading behind PListDocument.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace PListXml {

// The top-level map of an XML property list: the root dict, or the dicts of a root array
// merged in order. Empty when the text is no readable property list (logged at DEBUG).
QVariantMap readDocument(const QByteArray& bytes);

// The first element of xml read as one value. On failure returns an invalid QVariant and
// sets error to the reader's own error text (empty for a structure error).
QVariant readFragment(const QString& xml, bool& ok, QString& error);

} // namespace PListXml
