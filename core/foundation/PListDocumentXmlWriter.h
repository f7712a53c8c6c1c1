#pragma once
// XML property-list writing behind PListDocument.

#include <QByteArray>
#include <QVariant>
#include <QVariantMap>

namespace PListXml {

// The whole document: declaration, DOCTYPE, plist root with the map as its dict, and a
// final line feed. keepControlCharacters writes control characters of string values as
// they are (the system's own reader takes them back through SkipInvalidCharFile).
QByteArray writeDocument(const QVariantMap& map, bool autoFormatting, bool keepControlCharacters);

// One value's element(s), compact, without declaration or root.
QByteArray writeFragment(const QVariant& value);

} // namespace PListXml
