#pragma once
// XML property-list reading behind PListDocument and the portal's configuration reader.
// Needs nothing but Qt (it is part of hxshared).

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace PListXml {

// The root value of an XML property list, whatever its kind. Nothing when the text is no
// readable property list; error (when given) then holds the reason.
std::optional<QVariant> readRoot(const QByteArray& bytes, QString* error = nullptr);

// The top-level map of an XML property list: the root dict, or the dicts of a root array
// merged in order. Empty when the text is no readable property list (error says why).
QVariantMap readDocument(const QByteArray& bytes, QString* error = nullptr);

// The first element of xml read as one value. On failure returns an invalid QVariant and
// sets error to the reader's own error text (empty for a structure error).
QVariant readFragment(const QString& xml, bool& ok, QString& error);

} // namespace PListXml
