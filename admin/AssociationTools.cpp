#include "admin/AssociationTools.h"

#include "core/foundation/FilesetPropertyTools.h"

std::int32_t AssociationTools::canCreateAssociation(std::uint32_t objectType, std::uint32_t cloneSourceType,
                                                    std::uint32_t filesetType, bool filesetIncomplete)
{
    if (objectType > EMM_CLIENT)
        return kInvalidMobileAssociation;
    std::uint32_t effective = 0;
    switch (objectType) {
    case USER:
    case GROUP:
    case GROUP_CLONE:
    case iOS_CLIENT:
    case EMM_CLIENT:
        effective = objectType;
        break;
    case CLONE:
        effective = (cloneSourceType == USER || cloneSourceType == iOS_CLIENT || cloneSourceType == EMM_CLIENT)
            ? cloneSourceType
            : std::uint32_t(CLONE);
        break;
    default:
        return kInvalidMobileAssociation;
    }
    if (filesetIncomplete)
        return kFilesetNotComplete;
    switch (effective) {
    case EMM_CLIENT:
        return FilesetPropertyTools::filesetTypeIsEMM(filesetType, false) ? kAllowed : kInvalidMobileAssociation;
    case iOS_CLIENT:
        return FilesetPropertyTools::filesetTypeIsiOS(filesetType) ? kAllowed : kInvalidMobileAssociation;
    case USER:
        if (filesetType == iOS_ENTERPRISE_FILESET || filesetType == iOS_HOSTED_MEDIA_FILESET
            || filesetType == iOS_UPDATE_FILESET || FilesetPropertyTools::filesetTypeIsEMM(filesetType, true))
            return kInvalidMobileAssociation;
        return kAllowed;
    default:
        return kAllowed;
    }
}
