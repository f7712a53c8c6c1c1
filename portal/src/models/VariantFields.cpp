/*
 * Shared readers for fields of a JSON map: trimmedText treats missing and null as empty,
 * requiredText throws for them.
 */
#include "portal/src/models/VariantFields.h"

#include "portal/src/api/desktop/JsonFields.h"

namespace VariantFields {

bool present(const QVariantMap& json, const QString& key)
{
    const auto it = json.constFind(key);
    return it != json.cend() && it->isValid() && !it->isNull();
}

QString trimmedText(const QVariantMap& json, const QString& key)
{
    if (!present(json, key))
        return QString();
    // Only the null and missing cases were handled above, so a value of another type still throws
    // here.
    return requiredText(json, key).trimmed();
}

QString requiredText(const QVariantMap& json, const QString& key)
{
    const QVariant value = json.value(key);
    // An invalid variant from a missing key fails this test too.
    if (value.typeId() != QMetaType::QString)
        throw MessageFormatError(QStringLiteral("expected the key \"%1\" to be a text").arg(key));
    return value.toString();
}

} // namespace VariantFields
