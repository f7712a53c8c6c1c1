/*
 * Converts the server's payload list into a policy and back, and answers questions about such a
 * list without keeping a policy. Each list element goes through
 * PolicyPayloadFactory::createInstance, which picks the class by "bundle_id" and gives null for an
 * unknown one. That lookup depends on the registrars, which the static at the end of the file ties
 * into the program.
 */
#include "core/services/Policy.h"

#include "core/services/PolicyPayloadRegistrars.h"

#include <QCoreApplication>
#include <QObject>

Policy Policy::fromVariant(const QVariantList& list, QVariantList* unrecognised)
{
    Policy policy;
    for (const QVariant& element : list) {
        // The factory returns a raw pointer the caller must free, so it goes into a unique_ptr at
        // once.
        std::unique_ptr<PolicyPayload> payload(PolicyPayloadFactory::createInstance(element.toMap()));
        if (payload)
            policy.m_payloads.push_back(std::move(payload));
        else if (unrecognised != nullptr)
            unrecognised->append(element);
    }
    return policy;
}

QVariantList Policy::toVariant() const
{
    QVariantList list;
    for (const auto& payload : m_payloads)
        list.append(payload->toVariant());
    return list;
}

QString Policy::name() const
{
    // List order decides, not the order of the tests: a DDM general payload placed before a policy
    // general one supplies the name. The bundle id is the only type check before each cast, so an
    // id must belong to a single class.
    for (const auto& payload : m_payloads) {
        const QString id = payload->bundleId();
        if (id == PolicyGeneralPayload::_bundleId())
            return static_cast<PolicyGeneralPayload*>(payload.get())->name();
        if (id == DDMGeneralPayload::_bundleId())
            return static_cast<DDMGeneralPayload*>(payload.get())->name();
        if (id == DDMAssetGeneralPayload::_bundleId())
            return static_cast<DDMAssetGeneralPayload*>(payload.get())->name();
    }
    // Translated text, so callers should not compare the result with "Unnamed".
    return QObject::tr("Unnamed");
}

// Creates each payload only to ask it for the two values. An id that occurs twice is listed twice.
QList<QPair<QString, bool>> Policy::configuredPayloads(const QVariantList& list)
{
    QList<QPair<QString, bool>> configured;
    for (const QVariant& element : list) {
        const std::unique_ptr<PolicyPayload> payload(PolicyPayloadFactory::createInstance(element.toMap()));
        if (payload)
            configured.append({payload->bundleId(), payload->isUnique()});
    }
    return configured;
}

QVariantList Policy::getPayloadByBundleID(const QVariantList& list, const QString& bundleId, quint32 filesetId)
{
    QVariantList found;
    for (const QVariant& element : list) {
        const std::unique_ptr<PolicyPayload> payload(PolicyPayloadFactory::createInstance(element.toMap()));
        if (payload && payload->bundleId() == bundleId) {
            // The id is set on a temporary payload and travels out in its map; the caller's list
            // stays unchanged.
            payload->set_fsId(filesetId);
            found.append(payload->toVariant());
        }
    }
    return found;
}

Policy createKioskPolicy(const QString& name, const QString& appName)
{
    Policy policy;
    auto general = std::make_unique<PolicyGeneralPayload>();
    general->set_name(name);
    policy.append(std::move(general));
    auto kiosk = std::make_unique<KioskPayload>();
    if (!appName.isEmpty())
        kiosk->set_app_name(appName);
    policy.append(std::move(kiosk));
    return policy;
}

// Anyone who builds a policy needs the registrars linked in.
[[maybe_unused]] static const bool s_registrarsLinked = registerPolicyPayloads();
