// Team, bundle and composed identifiers of Apple platform settings, and whether a fileset type
// may be associated with an object type.

#include "admin/AppleIdentifier.h"
#include "admin/AssociationTools.h"

#include <gtest/gtest.h>

using HX::AppleIdentifier;

TEST(AppleIdentifier, TeamAndBundleIdentifiers)
{
    const struct {
        const char* text;
        bool team, teamWildcard, bundle;
    } cases[] = {
        {"ABCDE12345", true, true, true},
        {"abcde12345", false, false, true},
        {"ABCDE1234", false, false, true},
        {"ABCDE123456", false, false, true},
        {"*APPLE*", false, true, false},
        {"ABCDE12345\n", true, true, true}, // "$" matches before one final line feed
        {"ABCDE12345\n\n", false, false, false},
        {"ABCDE12345 ", false, false, false},
        {"a", false, false, true},
        {"7", false, false, true},
        {"com.example.app-1", false, false, true},
        {".com.example", false, false, false},
        {"-com", false, false, false},
        {"com_example", false, false, false},
        {"com example", false, false, false},
        {"", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppleIdentifier::isValidTeamId(c.text, false), c.team) << c.text;
        EXPECT_EQ(AppleIdentifier::isValidTeamId(c.text, true), c.teamWildcard) << c.text;
        EXPECT_EQ(AppleIdentifier::isValidBundleId(c.text), c.bundle) << c.text;
    }
    EXPECT_TRUE(AppleIdentifier::isValidBundleId(QString(255, 'a')));
    EXPECT_FALSE(AppleIdentifier::isValidBundleId(QString(256, 'a')));
}

TEST(AppleIdentifier, ComposedIdentifiersByForm)
{
    constexpr int B = AppleIdentifier::BundleId, T = AppleIdentifier::BundleIdWithTeamId,
                  C = AppleIdentifier::BundleIdWithBraces;
    const struct {
        const char* text;
        int forms;
        bool wildcard;
        bool valid;
    } cases[] = {
        {"com.example", B, false, true},
        {"com.example (ABCDE12345)", B, false, false},
        {"com.example (ABCDE12345)", T, false, true},
        {"com.example", T, false, false},
        {"com.example ()", T, false, false},
        {"com.example (*APPLE*)", T, true, false}, // never a wildcard inside the parentheses
        {"com.example (abcde12345)", T, false, false},
        {"com.example {x}", C, false, true},
        {"com.example { }", C, false, true},
        {"com.example {}", C, false, false},
        {"com.example {x}", B | T, false, false},
        {"com.example  (ABCDE12345)", B | T | C, false, false}, // two spaces
        {"com.example x", B | T | C, false, false},
        {"-bad (ABCDE12345)", T, false, false},
        {"*", 0, true, true},
        {"*", B | T | C, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppleIdentifier::isValidComposedIdentifier(c.text, c.forms, c.wildcard), c.valid)
            << c.text << " forms " << c.forms;
}

TEST(AssociationTools, FilesetTypesAllowedPerObjectType)
{
    const struct {
        const char* name;
        std::uint32_t object, cloneSource, fileset;
        bool incomplete;
        std::int32_t result;
    } cases[] = {
        {"user, profile", USER, 0, PROFILE_FILESET, false, 0},
        {"user, enterprise app", USER, 0, iOS_ENTERPRISE_FILESET, false, -104},
        {"user, hosted media", USER, 0, iOS_HOSTED_MEDIA_FILESET, false, -104},
        {"user, iOS update", USER, 0, iOS_UPDATE_FILESET, false, -104},
        {"user, play store", USER, 0, PLAY_STORE_FILESET, false, -104},
        {"user, policy fileset", USER, 0, HALVEX_POLICY_FILESET, false, 0},
        {"user, macOS fileset", USER, 0, 1, false, 0},
        {"iOS device, type 17", iOS_CLIENT, 0, 17, false, -104},
        {"iOS device, declarative configuration", iOS_CLIENT, 0, DDM_CONFIG_FILESET, false, 0},
        {"EMM device, policy fileset", EMM_CLIENT, 0, HALVEX_POLICY_FILESET, false, 0},
        {"EMM device, profile", EMM_CLIENT, 0, PROFILE_FILESET, false, -104},
        {"clone of an EMM device, play store", CLONE, EMM_CLIENT, PLAY_STORE_FILESET, false, 0},
        {"clone of an iOS device, macOS fileset", CLONE, iOS_CLIENT, 1, false, -104},
        {"clone of a user, enterprise app", CLONE, USER, iOS_ENTERPRISE_FILESET, false, -104},
        {"clone of a group, anything", CLONE, GROUP, iOS_ENTERPRISE_FILESET, false, 0},
        {"group clone, anything", GROUP_CLONE, 0, PLAY_STORE_FILESET, false, 0},
        {"group, incomplete", GROUP, 0, 1, true, -109},
        {"object type 17 even when incomplete", 17, 0, 1, true, -104},
        {"object type above 38", 39, 0, 1, false, -104},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssociationTools::canCreateAssociation(c.object, c.cloneSource, c.fileset, c.incomplete), c.result)
            << c.name;
}
