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
    WIN_IMAGE_FILESET = 31,
    WIN_DRIVER_FILESET = 32,
    iOS_UPDATE_FILESET = 34,
    HALVEX_POLICY_FILESET = 36,
    EMM_POLICY_FRAGMENT_FILESET = 37,
    EMM_CLIENT = 38,
    PLAY_STORE_FILESET = 39,
    MAC_OS_MDM_UPDATE_FILESET = 40,
    WINDOWS_PROFILE_FILESET = 41,
    WINDOWS_CLOUD_IMAGE_FILESET = 42,
    WINGET_FILESET = 44,
    AUTOPKG_FILESET = 45,
    DDM_CONFIG_FILESET = 46,
    DDM_ASSET_FILESET = 47,
    WIN_UPDATE_FILESET = 48,
    LINUX_UPDATE_FILESET = 49,
    LINUX_APT_FILESET = 50,
};
