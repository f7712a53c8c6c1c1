/*
 * Checks the functions that turn a fileset's status number into a display text, a severity and two
 * yes-or-no answers, and the one that unpacks four-character codes. The expected results live in
 * three tables keyed by the status number. The first test walks the text table, asks the functions
 * about each number and compares with the other two tables, then checks in the other direction
 * that no classified number lacks a text. The remaining tests cover numbers outside the tables and
 * the texts that depend on more than the status. A new status needs a text, a severity group and,
 * if it is no error, a place in the third table.
 */
#include "core/foundation/FilesetStatusTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The display texts, one row per status.
const std::map<int, const char*> kTexts = {
    {-149, "Failed CRC Validation"}, {-52, "Waiting for user to log out..."},
    {-51, "Waiting for user to log out..."}, {-50, "Waiting for user to log in..."}, {-32, "Network error"},
    {-7, "Network error"}, {-5, "Waiting for dravik..."}, {1, "Idle"}, {2, "Downloading"}, {3, "Downloaded"},
    {4, "Active"}, {5, "Passive"}, {6, "Deleted"}, {7, "Installed Successfully"}, {8, "Install failed"},
    {9, "Disk Full!"}, {10, "Installer running now"}, {11, "Error"}, {12, "Files were not found on the server"},
    {13, "Error while downloading from server"}, {14, "Associated"}, {15, "Dravik/Server Disk Full"},
    {16, "Installation cancelled by the user"}, {17, "Fileset install failed, a more recent version is installed"},
    {18, "Uninstaller running now"}, {19, "Uninstall failed"}, {21, "Activating..."}, {22, "Script execution failure"},
    {23, "Not installed: client is inventory only."}, {24, "In Conflict(s)"}, {25, "Available in Kiosk"},
    {26, "Not available in Kiosk because a non Kiosk revision is installed"}, {30, "Halvex client is about to close."},
    {94, "Requirements Not Met: Winget"}, {95, "Requirements Not Met: Script"},
    {96, "Requirements Not Met: Insufficient Memory"}, {97, "Requirements Not Met: System Version"},
    {98, "Requirements Not Met: Architecture"}, {99, "Waiting for higher priority Filesets..."},
    {101, "Mac App Store license fatal error"}, {102, "Mac App Store license associated"},
    {103, "Not Enough App Store VPP license"},
    {104, "User needs to accept the invite to the organization with a valid iTunes account."},
    {105, "No VPP license associated to this fileset"},
    {106, "No VPP user for this application's VPP token associated to the device."}, {107, "VPP user is retired."},
    {108, "No VPP token associated to this fileset"}, {109, "Installed via Mac App Store"},
    {110, "Installing via Mac App Store (can take some time)"},
    {111, "VPP License for asset can not be assigned to a device"}, {112, "Application is not a VPP application."},
    {113, "Apple MDM OS Update is not supported"}, {114, "Preparing MDM OS Update scheduling"},
    {130, "Download of dependency fileset failure"}, {131, "Activation of dependency fileset failure"},
    {132, "Failed to make dependencies passive."}, {133, "Failed to delete dependencies."},
    {134, "Update of dependency fileset failure"}, {135, "Waiting for user to log out to install dependency..."},
    {136, "Dependency fileset failed"}, {137, "Dependency fileset has conflict(s)"},
    {138, "Superseded by another DDM Configuration of the same type"}, {210, "Skipped"},
    {220, "Requirements Not Met: Will Not Retry"}, {299, "Excluded"}, {666, "Remote Wipe Executed"},
    {1024, "Requirements Met"}, {2048, "Installed"}, {2049, "Handled via MDM"}, {2050, "Profile installation failure"},
    {2051, "Profiles cannot be managed via the profiles command since macOS 11"},
    {3000, "Profile is partially installed."}, {3001, "Windows Profile requires an MDM device."},
    {3500, "Application missing on the client."}, {3501, "Installed application is outdated."},
    {3600, "Software Update missing on the client."}, {3601, "Software Update is outdated."},
    {3700, "Policy applied: Application blocked"}, {3701, "Policy applied at Google"},
    {3702, "Removal blocked at Google"}, {3703, "Policy removed at Google"},
};

// The severity groups.
const std::map<int, std::set<int>> kSeverity = {
    {1, {-149, -32, -7, 8, 9, 11, 15, 16, 17, 22, 101, 113, 130, 131, 134, 2050, 2051, 3001, 3500, 3600}},
    {2, {12, 13, 19, 30, 103, 104, 105, 106, 107, 108, 111, 112, 132, 133, 136, 137, 138, 3000, 3501, 3601, 3702}},
    {3, {1, 3, 4, 5, 7, 25, 26, 94, 95, 97, 98, 109, 114, 210, 220, 2048, 2049, 3700, 3701, 3703}},
    {4, {6, 14, 23, 24, 96, 102}},
    {5, {-52, -51, -50, -5, 2, 10, 18, 21, 99, 110, 135, 666, 1024}},
    {6, {299}},
};

// The statuses that are no error.
const std::set<int> kNoError = {-52, -5, 1, 2, 3, 4, 5, 6, 7, 10, 14, 18, 21, 25, 102, 109, 110, 114, 210, 299,
                                666, 1024, 2048, 2049, 3500, 3600, 3700, 3701, 3703};

// Returns the group that holds the code, or 0 when none does, the same 0 that
// filesetStatusGetSeverity gives for an unknown status. The map is walked in ascending order, so a
// code entered in two groups by mistake would count for the lower one.
int expectedSeverity(int code)
{
    for (const auto& [severity, codes] : kSeverity) {
        if (codes.count(code))
            return severity;
    }
    return 0;
}

} // namespace

TEST(FilesetStatusTexts, EveryCodeHasItsTextAndClassification)
{
    for (const auto& [code, text] : kTexts) {
        // Install type 0 and no percentage select the plain text. The variants have a test of
        // their own.
        EXPECT_EQ(convertStatusToString(code, 0, false), QString::fromLatin1(text)) << code;
        EXPECT_EQ(filesetStatusGetSeverity(FilesetStatusValue(code)), expectedSeverity(code)) << code;
        // Without this a code missing from the groups could pass unnoticed, because 0 would be
        // expected and 0 returned.
        EXPECT_NE(expectedSeverity(code), 0) << code << " belongs to a severity group";
        // Error and severity are separate classifications: 3500 is in severity group 1 and yet no
        // error, while 26 is in group 3 and counts as one. Even -52 and -51, which share a text,
        // differ here.
        EXPECT_EQ(filesetHasError(code), kNoError.count(code) == 0) << code;
        EXPECT_EQ(filesetStatusIsAssociated(code), code == 14 || code == 24 || code == 25) << code;
    }
    // Every classified code has a text of its own.
    for (const auto& [severity, codes] : kSeverity) {
        // Together with the severity check above, this makes the two tables cover exactly the same
        // codes.
        for (int code : codes)
            EXPECT_EQ(kTexts.count(code), 1u) << code;
    }
}

TEST(FilesetStatusTexts, UnknownCodes)
{
    // 20 and 100 are gaps inside the known range and 3704 lies just past its end. The last entry
    // is the smallest int, written as a subtraction because 2147483648 does not fit in an int
    // before the minus sign is applied.
    for (int code : {0, 20, -1, -2, 100, 3704, 123456, -2147483647 - 1}) {
        EXPECT_EQ(convertStatusToString(code, 0, false), QStringLiteral("Fileset Error")) << code;
        EXPECT_EQ(filesetStatusGetSeverity(FilesetStatusValue(code)), 0) << code;
        // An unknown status counts as an error although its severity is 0, so severity 0 must not
        // be read as "no problem".
        EXPECT_TRUE(filesetHasError(code)) << code;
        EXPECT_FALSE(filesetStatusIsAssociated(code)) << code;
    }
}

TEST(FilesetStatusTexts, VariantsByPercentAndInstallType)
{
    // The text comes back with its %1 still in place, and the caller has to fill in the number
    // with arg(). The percent sign after it is literal and stays, giving "42%".
    EXPECT_EQ(convertStatusToString(kFSDownloading, 0, true), QStringLiteral("Downloading: %1%"));
    EXPECT_EQ(convertStatusToString(kFSDownloading, 0, true).arg(42), QStringLiteral("Downloading: 42%"));
    EXPECT_EQ(convertStatusToString(kFSDownloading, 1, false), QStringLiteral("Downloading"));
    // Asking for a percentage changes nothing for a status that has no such variant.
    EXPECT_EQ(convertStatusToString(kFSActive, 0, true), QStringLiteral("Active"));
    EXPECT_EQ(convertStatusToString(kFSActive, 1, false), QStringLiteral("Installed via Kiosk"));
    EXPECT_EQ(convertStatusToString(kFSActive, 2, false), QStringLiteral("Installed as dependency"));
    // 1 and 2 are the install types with a text of their own. Another number falls back to the
    // plain "Active".
    EXPECT_EQ(convertStatusToString(kFSActive, 3, false), QStringLiteral("Active"));
    // Install type matters only for the active status.
    EXPECT_EQ(convertStatusToString(kFSPassive, 1, false), QStringLiteral("Passive"));
}

TEST(FilesetStatusTexts, FourCharacterCodes)
{
    // The highest byte is the first character: 0x41 is A and 0x44, the lowest byte, is D.
    EXPECT_EQ(convert4CharToString(0x41424344u), QStringLiteral("ABCD"));
    EXPECT_EQ(convert4CharToString(0x41420000u), QStringLiteral("AB"));
    // A zero in the highest byte ends the text before it starts, whatever follows.
    EXPECT_EQ(convert4CharToString(0x00424344u), QString());
    // The text ends at the first zero byte. Skipping the zero instead would give "ACD".
    EXPECT_EQ(convert4CharToString(0x41004344u), QStringLiteral("A"));
    EXPECT_EQ(convert4CharToString(0x48587373u), QStringLiteral("HXss"));
    // Bytes above 0x7F are taken as Latin-1, where 0xE9 is the character U+00E9. Decoded as UTF-8,
    // a lone 0xE9 before an A would be invalid.
    EXPECT_EQ(convert4CharToString(0xE9414243u), QStringLiteral("\u00E9" "ABC"));
}
