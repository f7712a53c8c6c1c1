// Enum tables of the relay, discovery, identity-provider, administrator and purchasing records,
// for the suites of RecordEnums_test.cpp. The rows are written out from the record descriptions.

#include "RecordEnumTable.h"

#include "model/HXIDiscoveryScanRun.h"
#include "model/HXIDravik.h"
#include "model/HXIIdentityProvider.h"
#include "model/HXIOrganizationAsset.h"
#include "model/HXIOrganizationLicense.h"
#include "model/HXIOrganizationUser.h"
#include "model/HXIUser.h"

#include <string>

namespace {

std::vector<IntEnumCase> administrationIntEnumCases()
{
    return {
INT_ENUM(HXIDravik, Upgrade_status, "upgrade_status", {
        {0, "Downloading upgrade package", 1},
        {1, "Installing upgrade", 2},
        {2, "No upgrade in progress", 0},
        {3, "Upgrade failure", 3},
    }),
    INT_ENUM(HXIDiscoveryScanRun, Status, "status", {
        {0, "Discovery Crashed", 3},
        {1, "Failed", 5},
        {2, "Network Scanner Crashed", 2},
        {3, "Network Scanner Failed", 1},
        {4, "Stopped", 4},
        {5, "Succeeded", 0},
    }),
    INT_ENUM(HXIIdentityProvider, Idp_type, "idp_type", {
        {0, "Azure AD Identity Provider", 2},
        {1, "Google Identity Provider", 3},
        {2, "Keycloak Identity Provider", 4},
        {3, "Okta Identity Provider", 1},
    }),
    INT_ENUM(HXIUser, User_type, "user_type", {
        {0, "Halvex Administrator", 1},
        {1, "Halvex Administrator logged in via IDP", 3},
        {2, "Halvex Administrator logged in via LDAP", 2},
        {3, "IDP groups used for idp authentication", 4},
        {4, "Non-admin IDP users logged in via IDP", 5},
        {5, "Not managed by Halvex", 0},
    }),
    INT_ENUM(HXIOrganizationAsset, Required_capabilities, "required_capabilities", {
        {0, "32-bit only", 1},
        {1, "64-bit only", 2},
        {2, "None", 3},
        {3, "Unknown", 0},
    }),
    INT_ENUM(HXIOrganizationLicense, Required_capabilities, "required_capabilities", {
        {0, "32-bit only", 1},
        {1, "64-bit only", 2},
        {2, "None", 3},
        {3, "Unknown", 0},
    }),
    };
}

std::vector<TextEnumCase> administrationTextEnumCases()
{
    return {
    TEXT_ENUM(HXIOrganizationAsset, Platform, "platform", {
        {0, "Book", "Book"},
        {1, "OSX", "OSX"},
        {2, "Universal", "Universal"},
        {3, "iOS", "iOS"},
    }),
    TEXT_ENUM(HXIOrganizationLicense, Platform, "platform", {
        {0, "Book", "Book"},
        {1, "OSX", "OSX"},
        {2, "Universal", "Universal"},
        {3, "iOS", "iOS"},
    }),
    TEXT_ENUM(HXIOrganizationLicense, Status, "status", {
        {0, "Associated", "Associated"},
        {1, "Available", "Available"},
        {2, "Shortage", "Shortage"},
    }),
    TEXT_ENUM(HXIOrganizationUser, Status, "status", {
        {0, "Associated", "Associated"},
        {1, "Deleted", "Deleted"},
        {2, "Registered", "Registered"},
        {3, "Retired", "Retired"},
    }),
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(AdministrationRecords, IntEnumTable, testing::ValuesIn(administrationIntEnumCases()),
                         [](const testing::TestParamInfo<IntEnumCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(AdministrationRecords, TextEnumTable, testing::ValuesIn(administrationTextEnumCases()),
                         [](const testing::TestParamInfo<TextEnumCase>& info) { return std::string(info.param.name); });
