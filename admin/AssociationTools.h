#pragma once
// Whether a fileset of a type may be associated with an object of a type (a user, a group, a
// clone, a mobile device); the answer is a code of the server's answer table
// (ServerAnswerErrorStrings). Stateless.

#include "core/foundation/HXObjectType.h"

#include <cstdint>

class AssociationTools {
public:
    static constexpr std::int32_t kAllowed = 0;
    static constexpr std::int32_t kInvalidMobileAssociation = -104;
    static constexpr std::int32_t kFilesetNotComplete = -109;

    AssociationTools() = delete;

    // `cloneSourceType` counts only for a clone.
    static std::int32_t canCreateAssociation(std::uint32_t objectType, std::uint32_t cloneSourceType,
                                             std::uint32_t filesetType, bool filesetIncomplete);
};
