#include "core/services/PolicyPayloadRegistrars.h"

#include "core/services/PolicyPayloads.h"

#define HX_REGISTER_PAYLOAD(T) static PolicyPayloadFactoryRegister<T> s__##T##__payloadRegistrar(T::_bundleId())

HX_REGISTER_PAYLOAD(PolicyGeneralPayload);
HX_REGISTER_PAYLOAD(DDMGeneralPayload);
HX_REGISTER_PAYLOAD(DDMAssetGeneralPayload);
HX_REGISTER_PAYLOAD(GeofencePayload);
HX_REGISTER_PAYLOAD(KioskPayload);
HX_REGISTER_PAYLOAD(BlockerScriptPayload);
HX_REGISTER_PAYLOAD(SoftwareUpdatePayload);
HX_REGISTER_PAYLOAD(PrivacyJustificationPayload);

bool registerPolicyPayloads()
{
    for (const QString& id : {PolicyGeneralPayload::_bundleId(), DDMGeneralPayload::_bundleId(),
                              DDMAssetGeneralPayload::_bundleId(), GeofencePayload::_bundleId(),
                              KioskPayload::_bundleId(), BlockerScriptPayload::_bundleId(),
                              SoftwareUpdatePayload::_bundleId(), PrivacyJustificationPayload::_bundleId()})
        if (!PolicyPayloadRegistry::getFunction(id))
            return false;
    return true;
}
