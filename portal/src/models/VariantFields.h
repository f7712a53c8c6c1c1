#pragma once
// Reads of one key of a parsed answer body (a string-keyed variant map). Absent means missing
// or null; a present value of the wrong type throws MessageFormatError.

#include <QString>
#include <QVariantMap>

namespace VariantFields {

bool present(const QVariantMap& json, const QString& key);
// Trimmed; the empty text when absent.
QString trimmedText(const QVariantMap& json, const QString& key);
QString requiredText(const QVariantMap& json, const QString& key);

} // namespace VariantFields
