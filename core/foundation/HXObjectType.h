#pragma once
// Numbers of the server model's object types (the server's own numbering, on the wire and in
// stored records). Only the types the client side names are listed.

#include <cstdint>

enum HXObjectType : std::uint32_t {
    USER = 13,
    GROUP = 14,
    CLONE = 15,
    GROUP_CLONE = 18,
    PROFILE_FILESET = 22,
    iOS_CLIENT = 24,
    iTUNES_FILESET = 25,
    iOS_ENTERPRISE_FILESET = 26,
    iOS_HOSTED_MEDIA_FILESET = 29,
    iOS_UPDATE_FILESET = 34,
    HALVEX_POLICY_FILESET = 36,
    EMM_POLICY_FRAGMENT_FILESET = 37,
    EMM_CLIENT = 38,
    PLAY_STORE_FILESET = 39,
    DDM_CONFIG_FILESET = 46,
};
