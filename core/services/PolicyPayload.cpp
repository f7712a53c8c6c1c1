/*
 * Moves payloads between their map form and their objects. createInstance looks up the factory for
 * the map's "bundle_id" and lets it build and fill the object, while toVariant produces the map
 * again. The fields stay loosely typed in between, so getters such as fsId and environment convert
 * and check on each read.
 */
#include "core/services/PolicyPayload.h"

#include "core/services/PolicyPayloads.h"

#include "core/foundation/Logger.h"

#include <cstdlib>

quint32 PolicyPayload::fsId() const
{
    // Read wide, so that a negative or too large number counts as no number.
    bool ok = false;
    const qlonglong id = m_fields.value(QStringLiteral("fsId")).toLongLong(&ok);
    // 4294967295 is the largest id accepted; 4294967296 and -1 both give 0 instead of wrapping
    // round to another fileset's id.
    return ok && id >= 0 && id <= 0xffffffffLL ? quint32(id) : 0;
}

void PolicyPayload::set_fsId(quint32 id)
{
    m_fields.insert(QStringLiteral("fsId"), QVariant::fromValue<quint32>(id));
}

QVariantMap PolicyPayload::toVariant() const
{
    QVariantMap map = m_fields;
    // Inserted after the copy, so the class's own id replaces any "bundle_id" among the fields.
    map.insert(QStringLiteral("bundle_id"), bundleId());
    return map;
}

void mergeTwoMaps(QVariantMap& target, const QVariantMap& source)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        target.insert(it.key(), it.value());
}

PolicyPayload* PolicyPayloadFactory::createInstance(const QVariantMap& map)
{
    const auto factory = PolicyPayloadRegistry::getFunction(map.value(QStringLiteral("bundle_id")).toString());
    return factory ? factory(map) : nullptr;
}

void policyPayloadRegistrationFailed()
{
    LOG_FATAL("FAILED TO REGISTER bundleId");
    std::abort();
}

// Values become text, so a number 5 arrives as "5"; without an "environment" map the result is
// empty.
QMap<QString, QString> BlockerScriptPayload::environment() const
{
    QMap<QString, QString> variables;
    const QVariantMap map = m_fields.value(QStringLiteral("environment")).toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        variables.insert(it.key(), it.value().toString());
    return variables;
}
