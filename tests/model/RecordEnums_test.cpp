// Every enum of the records against its table: each member's wire value and display text, the
// invalid sentinel, wire values outside the table and the absent key. The rows are written out
// here from the record descriptions, independently of the tables the records are generated from.

#include "RecordEnumTable.h"

#include "model/HXIApplication.h"
#include "model/HXIAssociationStatus.h"
#include "model/HXIClient.h"
#include "model/HXIClientCertificate.h"
#include "model/HXIContentCachingInfo.h"
#include "model/HXICustomFieldDefinition.h"
#include "model/HXIDesktopClient.h"
#include "model/HXIFileset.h"
#include "model/HXIFilesetDeploymentStatus.h"
#include "model/HXIMacOSClient.h"
#include "model/HXINetworkAddress.h"
#include "model/HXIOperatingSystem.h"
#include "model/HXIPolicy.h"
#include "model/HXIReportDefinition.h"
#include "model/HXIStatusMessage.h"
#include "model/HXIUpdate.h"
#include "model/HXIUserLogin.h"
#include "model/HXIWindowsUpdate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<IntEnumCase> intEnumCases()
{
    return {
    INT_ENUM(HXIApplication, Binary_kind, "binary_kind", {
        {0, "Unknown", 0},
        {1, "Windows ARM64", 12},
        {2, "Windows x64", 11},
        {3, "Windows x86", 10},
        {4, "iOS/iPadOS", 4},
        {5, "macOS Apple Silicon", 2},
        {6, "macOS Intel", 1},
        {7, "macOS Universal", 3},
    }),
    INT_ENUM(HXIAssociationStatus, Status, "status", {
        {0, "Activating", 21},
        {1, "Activation of dependency fileset failure", 131},
        {2, "Active", 4},
        {3, "Associated", 14},
        {4, "Available in Kiosk", 25},
        {5, "Dravik/Server disk full", 15},
        {6, "Can't download from server", 13},
        {7, "Delete files of a dependency fileset failed", 133},
        {8, "Deleted", 6},
        {9, "Dependency fileset failed", 136},
        {10, "Dependency fileset has conflict(s)", 137},
        {11, "Disk full", 9},
        {12, "Download of dependency fileset failure", 130},
        {13, "Downloaded", 3},
        {14, "Downloading", 2},
        {15, "Error", 11},
        {16, "Excluded from deployments", 299},
        {17, "Failed CRC validation", -149},
        {18, "Halvex client is about to close", 30},
        {19, "Fileset install failed, a more recent version is installed", 17},
        {20, "Handled via MDM", 2049},
        {21, "Idle", 1},
        {22, "Install failed", 8},
        {23, "Installation cancelled by the user", 16},
        {24, "Installed", 2048},
        {25, "Installed successfully", 7},
        {26, "Installed via Mac App Store", 109},
        {27, "Installer running now", 10},
        {28, "Installing via Mac App Store (can take some time)", 110},
        {29, "MDM OS Update is not supported", 113},
        {30, "Mac App Store license associated", 102},
        {31, "Mac App Store license fatal error", 101},
        {32, "Make files passive of a dependency fileset failed", 132},
        {33, "Network error", -32},
        {34, "No VPP license associated to this fileset", 105},
        {35, "No VPP token associated to this fileset", 108},
        {36, "No VPP user for this application's VPP token associated to the device", 106},
        {37, "Not a VPP application", 112},
        {38, "Not enough App Store VPP license", 103},
        {39, "Not installed: client is inventory only", 23},
        {40, "Not installed: conflict detected", 24},
        {41, "Passive", 5},
        {42, "Policy applied: Application blocked", 3700},
        {43, "Policy applied at Google", 3701},
        {44, "Policy removed at Google", 3703},
        {45, "Preparing MDM OS Update scheduling", 114},
        {46, "Profile installation failure", 2050},
        {47, "Profile is partially installed, client has failed to deploy some CSPs", 3000},
        {48, "Profiles cannot be managed via the profiles command since macOS 11", 2051},
        {49, "Remote wipe executed", 666},
        {50, "Removal blocked at Google", 3702},
        {51, "Requirements met", 1024},
        {52, "Requirements not met: architecture", 98},
        {53, "Requirements not met: insufficient memory", 96},
        {54, "Requirements not met: script", 95},
        {55, "Requirements not met: system version", 97},
        {56, "Requirements not met: will not retry", 220},
        {57, "Script execution failure", 22},
        {58, "Skipped", 210},
        {59, "Software update missing", 3600},
        {60, "Software update outdated", 3601},
        {61, "Superseded by another DDM Configuration of the same type", 138},
        {62, "Uninstall failed", 19},
        {63, "Uninstaller running now", 18},
        {64, "Unknown error", 0},
        {65, "Update of dependency fileset failure", 134},
        {66, "User needs to accept the invite to the organization with a valid iTunes account", 104},
        {67, "VPP license for asset can not be assigned to a device", 111},
        {68, "VPP user is retired", 107},
        {69, "Waiting for dravik", -5},
        {70, "Waiting for higher priority filesets", 99},
        {71, "Waiting for user to log in", -50},
        {72, "Waiting for user to log out", -51},
        {73, "Waiting for user to log out to install dependency", 135},
        {74, "Windows Profile requires an MDM device", 3001},
        {75, "Winget application missing", 3500},
        {76, "Winget application outdated", 3501},
    }),
    INT_ENUM(HXIContentCachingInfo, Registration_status, "registration_status", {
        {0, "Failed", -1},
        {1, "Pending", 0},
        {2, "Succeeded", 1},
    }),
    INT_ENUM(HXIContentCachingInfo, Tetherator_status, "tetherator_status", {
        {0, "Disabled", 0},
        {1, "Enabled", 1},
        {2, "Unknown", -1},
    }),
    INT_ENUM(HXICustomFieldDefinition, Provider, "provider", {
        {0, "Administrator", 0},
        {1, "Client Command Line", 2},
        {2, "Client Script", 1},
        {3, "IDP", 4},
        {4, "LDAP", 3},
    }),
    INT_ENUM(HXIFileset, Type, "type", {
        {0, "Android APK Fileset", 28},
        {1, "Apple DDM Asset Fileset", 47},
        {2, "Apple DDM Configuration Fileset", 46},
        {3, "Apple Hosted Media Fileset", 29},
        {4, "Autopkg Fileset", 45},
        {5, "Default Fileset", 17},
        {6, "Enterprise iOS App Fileset", 26},
        {7, "Halvex Policy Fileset", 36},
        {8, "Google Policy", 37},
        {9, "Mac MDM Update", 40},
        {10, "Play Store Fileset", 39},
        {11, "Policy Fileset", 23},
        {12, "Profile Fileset", 22},
        {13, "Windows Cloud Image Fileset", 42},
        {14, "Windows Image Fileset", 31},
        {15, "Windows Imaging Drivers Fileset", 32},
        {16, "Windows MDM Profile", 41},
        {17, "Windows Software Update Fileset", 48},
        {18, "Winget Fileset", 44},
        {19, "iOS Update", 34},
        {20, "iTunes App Fileset", 25},
        {21, "macOS Image Fileset", 30},
    }),
    INT_ENUM(HXINetworkAddress, Ip_version, "ip_version", {
        {0, "IPv4", 4},
        {1, "IPv6", 6},
    }),
    INT_ENUM(HXIStatusMessage, Context, "context", {
        {0, "VPP App Assignment", 0},
    }),
    INT_ENUM(HXIStatusMessage, Severity, "severity", {
        {0, "Debug", 0},
        {1, "Error", 3},
        {2, "Fatal", 4},
        {3, "Info", 1},
        {4, "Warning", 2},
    }),
    INT_ENUM(HXIUpdate, Import_error, "import_error", {
        {0, "Generic Error", 1},
    }),
    INT_ENUM(HXIUpdate, Import_status, "import_status", {
        {0, "Error", 4},
        {1, "Imported", 3},
        {2, "Importing", 2},
        {3, "Not Imported", 1},
    }),
    INT_ENUM(HXIUpdate, Status, "status", {
        {0, "Download command sent", 1},
        {1, "Download finished", 6},
        {2, "Download in progress", 4},
        {3, "Error", 3},
        {4, "Install command sent", 2},
        {5, "Install in progress", 5},
        {6, "Installed", 7},
        {7, "Required", 0},
        {8, "Superseded by another update", 8},
    }),
    INT_ENUM(HXIClientCertificate, Usage, "usage", {
        {0, "MDM", 1},
        {1, "Native", 0},
    }),
    INT_ENUM(HXIClient, State, "state", {
        {0, "Archived", 1},
        {1, "Disabled", 4},
        {2, "Missing", 2},
        {3, "Tracked", 0},
        {4, "Untracked", 3},
    }),
    INT_ENUM(HXIClient, Management_mode, "management_mode", {
        {0, "Inventory only", 1},
        {1, "Managed", 0},
        {2, "Tethered Network only", 2},
    }),
    INT_ENUM(HXIClient, Enrollment_state, "enrollment_state", {
        {0, "Enrolled", 2},
        {1, "Enrolled After Model Update", 1},
        {2, "Enrolled via Azure, waiting for hxcld", 4},
        {3, "Pre-enrolled", 0},
        {4, "Unenrolled", 3},
    }),
    INT_ENUM(HXIClient, Device_enrollment_strategy, "device_enrollment_strategy", {
        {0, "ADE Enrollment", 4},
        {1, "Enrolled", 6},
        {2, "Enrollment via APK", 0},
        {3, "Enrollment via AZURE AD", 10},
        {4, "Enrollment via EMM_API", 1},
        {5, "Enrollment via hxcld", 5},
        {6, "Not available", 8},
        {7, "OTA Enrollment", 2},
        {8, "Presumed ADE Enrollment", 9},
        {9, "User Enrollment", 3},
        {10, "User approved enrollment", 7},
    }),
    INT_ENUM(HXIClient, Battery_health, "battery_health", {
        {0, "non-genuine", 0},
        {1, "normal", 1},
        {2, "service-recommended", 2},
        {3, "unknown", 3},
        {4, "unsupported", 4},
    }),
    INT_ENUM(HXIDesktopClient, Remote_access_policy, "remote_access_policy", {
        {0, "Attended access only", 1},
        {1, "No access", 0},
        {2, "Unattended access", 2},
    }),
    INT_ENUM(HXIDesktopClient, Upgrade_status, "upgrade_status", {
        {0, "Downloading upgrade package", 2},
        {1, "Installer busy", 8},
        {2, "Installing upgrade", 3},
        {3, "No upgrade in progress", 0},
        {4, "Reboot required to complete upgrade", 9},
        {5, "Scheduled for upgrade", 1},
        {6, "Upgrade completed successfully", 4},
        {7, "Upgrade failed - can retry", 5},
        {8, "Upgrade failed critically - rollback failed, manual intervention required", 7},
        {9, "Upgrade failed permanently - rollback succeeded", 6},
    }),
    INT_ENUM(HXIDesktopClient, Scheduled_for_upgrade, "scheduled_for_upgrade", {
        {0, "Not scheduled", 0},
        {1, "Scheduled for beta package upgrade", 3},
        {2, "Scheduled for custom package upgrade", 2},
        {3, "Scheduled for public package upgrade", 1},
    }),
    INT_ENUM(HXIReportDefinition, Type, "type", {
        {0, "License report", 0},
        {1, "Query report", 1},
    }),
    INT_ENUM(HXIMacOSClient, Mdm_enrollment_state, "mdm_enrollment_state", {
        {0, "Device only", 2},
        {1, "Fully enrolled", 3},
        {2, "Not enrolled", 0},
        {3, "Server only", 1},
        {4, "Undefined", 4},
    }),
    INT_ENUM(HXIMacOSClient, Managed_migration_state, "managed_migration_state", {
        {0, "Cancelled", 5},
        {1, "Completed", 6},
        {2, "Failed", 4},
        {3, "Initialized", 0},
        {4, "Migrating", 2},
        {5, "Requested", 1},
        {6, "Unknown", 3},
    }),
    };
}

std::vector<TextEnumCase> textEnumCases()
{
    return {
    TEXT_ENUM(HXIAssociationStatus, Deployment_status, "deployment_status", {
        {0, "completed", "COMPLETED"},
        {1, "error", "ERROR"},
        {2, "excluded", "EXCLUDED"},
        {3, "remaining", "REMAINING"},
        {4, "warning", "WARNING"},
    }),
    TEXT_ENUM(HXIOperatingSystem, Type, "type", {
        {0, "Android", "AND"},
        {1, "Chrome", "CHR"},
        {2, "Linux", "LIN"},
        {3, "Windows", "WIN"},
        {4, "iOS", "IOS"},
        {5, "macOS", "OSX"},
        {6, "tvOS", "TOS"},
        {7, "visionOS", "VOS"},
    }),
    TEXT_ENUM(HXIPolicy, Policy_type, "policy_type", {
        {0, "Configuration", "Configuration"},
        {1, "Restriction", "Restriction"},
    }),
    TEXT_ENUM(HXIPolicy, Payload, "payload", {
        {0, "Blocker script", "Blocker script"},
        {1, "Kiosk policy", "Kiosk policy"},
        {2, "Privacy Justification policy", "Privacy Justification policy"},
        {3, "Software Update Policy", "Software Update policy"},
    }),
    TEXT_ENUM(HXIUpdate, Msrc_severity, "msrc_severity", {
        {0, "Critical", "4"},
        {1, "Important", "3"},
        {2, "Low", "1"},
        {3, "Moderate", "2"},
    }),
    TEXT_ENUM(HXIWindowsUpdate, Msrc_severity, "msrc_severity", {
        {0, "Critical", "4"},
        {1, "Important", "3"},
        {2, "Low", "1"},
        {3, "Moderate", "2"},
    }),
    TEXT_ENUM(HXIUserLogin, User_type, "user_type", {
        {0, "Chromebook Managed User", "USER_TYPE_MANAGED"},
        {1, "Chromebook Unmanaged User", "USER_TYPE_UNMANAGED"},
        {2, "Normal User", "USER_TYPE_NORMAL"},
    }),
    TEXT_ENUM(HXIFilesetDeploymentStatus, Installation_status, "installation_status", {
        {0, "Completed", "Completed"},
        {1, "Error", "Error"},
        {2, "Remaining", "Remaining"},
        {3, "Warning", "Warning"},
    }),
    TEXT_ENUM(HXIMacOSClient, Mdm_enrollment_type, "mdm_enrollment_type", {
        {0, "Device enrollment", "device"},
        {1, "Device is supervised", "supervised"},
        {2, "Device isn't enrolled", "none"},
        {3, "User enrollment", "user"},
    }),
    TEXT_ENUM(HXIMacOSClient, Enhanced_logging_status, "enhanced_logging_status", {
        {0, "Cancelled", "cancelled"},
        {1, "Collecting", "collecting"},
        {2, "Declined", "declined"},
        {3, "Failed", "failed"},
        {4, "Finished", "finished"},
        {5, "Follow up question", "follow-up-question"},
        {6, "None", "none"},
        {7, "Upload consent", "upload-consent"},
        {8, "Uploading", "uploading"},
        {9, "Waiting for consent", "waiting-for-consent"},
    }),
    };
}


QVariantMap keyHolding(const char* key, const QVariant& value)
{
    return QVariantMap{{QString::fromLatin1(key), value}};
}

} // namespace

TEST_P(IntEnumTable, EachMemberHasItsWireValueAndText)
{
    const IntEnumCase& c = GetParam();
    ASSERT_EQ(c.sentinel, int(c.rows.size())) << "the sentinel follows the last member";
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const IntRow& row = c.rows[i];
        SCOPED_TRACE(row.text);
        ASSERT_EQ(row.ordinal, int(i));
        EXPECT_EQ(c.fromValue(row.wire), row.ordinal);
        EXPECT_EQ(c.toValue(row.ordinal), row.wire);
        ASSERT_NE(c.text(row.ordinal), nullptr);
        EXPECT_STREQ(c.text(row.ordinal), row.text);
        EXPECT_EQ(c.read(keyHolding(c.key, row.wire)), row.ordinal);
        EXPECT_EQ(c.read(keyHolding(c.key, qint64(row.wire))), row.ordinal) << "a JSON integer";
        EXPECT_EQ(c.read(keyHolding(c.key, QString::number(row.wire))), row.ordinal) << "a numeric text";
        const QVariantMap stored = c.write(row.ordinal);
        // A record with a unique hash also refreshes it.
        ASSERT_EQ(stored.size() - stored.contains(QStringLiteral("unique_hash")), 1);
        EXPECT_EQ(stored.value(QString::fromLatin1(c.key)).typeId(), QMetaType::Int);
        EXPECT_EQ(stored.value(QString::fromLatin1(c.key)).toInt(), row.wire);
    }
}

TEST_P(IntEnumTable, SentinelAndWireValuesOutsideTheTable)
{
    const IntEnumCase& c = GetParam();
    EXPECT_EQ(c.text(c.sentinel), nullptr);
    EXPECT_EQ(c.text(255), nullptr);
    EXPECT_EQ(c.toValue(c.sentinel), 0);
    EXPECT_EQ(c.toValue(255), 0);
    const QVariantMap stored = c.write(c.sentinel);
    EXPECT_EQ(stored.value(QString::fromLatin1(c.key)), QVariant(0));
    EXPECT_EQ(stored.value(QString::fromLatin1(c.key)).typeId(), QMetaType::Int);

    std::set<int> wires;
    for (const IntRow& row : c.rows)
        wires.insert(row.wire);
    std::vector<int> probes = {INT_MIN, INT_MIN + 1, -65536, INT_MAX, 65536};
    for (int wire = -300; wire <= 4100; ++wire)
        probes.push_back(wire);
    for (const IntRow& row : c.rows) {
        probes.push_back(row.wire + 256);
        probes.push_back(row.wire + 65536);
    }
    for (int wire : probes) {
        if (wires.count(wire))
            continue;
        ASSERT_EQ(c.fromValue(wire), c.sentinel) << "wire " << wire;
        ASSERT_EQ(c.read(keyHolding(c.key, wire)), c.sentinel) << "wire " << wire;
    }
}

TEST_P(IntEnumTable, AbsentKeyReadsAsTheMemberWithWireZero)
{
    const IntEnumCase& c = GetParam();
    int expected = c.sentinel;
    for (const IntRow& row : c.rows) {
        if (row.wire == 0)
            expected = row.ordinal;
    }
    EXPECT_EQ(c.read(QVariantMap()), expected);
    EXPECT_EQ(c.read(keyHolding(c.key, QVariant())), expected) << "a null value";
    EXPECT_EQ(c.read(keyHolding(c.key, QVariant::fromValue(nullptr))), expected) << "a JSON null";
    EXPECT_EQ(c.read(keyHolding(c.key, QStringLiteral("High"))), expected) << "not a number";
    EXPECT_EQ(c.read(c.write(c.sentinel)), expected) << "the sentinel is written as 0";
}

TEST_P(TextEnumTable, EachMemberHasItsWireTextAndDisplayText)
{
    const TextEnumCase& c = GetParam();
    ASSERT_EQ(c.sentinel, int(c.rows.size())) << "the sentinel follows the last member";
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const TextRow& row = c.rows[i];
        SCOPED_TRACE(row.text);
        const QString wire = QString::fromLatin1(row.wire);
        ASSERT_EQ(row.ordinal, int(i));
        EXPECT_EQ(c.fromValue(wire), row.ordinal);
        EXPECT_EQ(c.toValue(row.ordinal), wire);
        ASSERT_NE(c.text(row.ordinal), nullptr);
        EXPECT_STREQ(c.text(row.ordinal), row.text);
        EXPECT_EQ(c.read(keyHolding(c.key, wire)), row.ordinal);
        const QVariantMap stored = c.write(row.ordinal);
        // A record with a unique hash also refreshes it.
        ASSERT_EQ(stored.size() - stored.contains(QStringLiteral("unique_hash")), 1);
        EXPECT_EQ(stored.value(QString::fromLatin1(c.key)).typeId(), QMetaType::QString);
        EXPECT_EQ(stored.value(QString::fromLatin1(c.key)).toString(), wire);
    }
}

TEST_P(TextEnumTable, OnlyTheExactWireTextMatches)
{
    const TextEnumCase& c = GetParam();
    std::set<QString> wires;
    for (const TextRow& row : c.rows)
        wires.insert(QString::fromLatin1(row.wire));
    std::vector<QString> probes = {QString(), QStringLiteral(""), QStringLiteral(" ")};
    for (const TextRow& row : c.rows) {
        const QString wire = QString::fromLatin1(row.wire);
        probes.push_back(wire.toLower());
        probes.push_back(wire.toUpper());
        probes.push_back(wire + QLatin1Char(' '));
        probes.push_back(QLatin1Char(' ') + wire);
        probes.push_back(wire.left(wire.size() - 1));
        probes.push_back(QString::fromLatin1(row.text));
    }
    for (const QString& probe : probes) {
        if (wires.count(probe) && !probe.isNull())
            continue;
        EXPECT_EQ(c.fromValue(probe), c.sentinel) << probe.toStdString();
        EXPECT_EQ(c.read(keyHolding(c.key, probe)), c.sentinel) << probe.toStdString();
    }
}

TEST_P(TextEnumTable, SentinelIsStoredAsANullTextAndAbsentKeyReadsAsSentinel)
{
    const TextEnumCase& c = GetParam();
    EXPECT_EQ(c.text(c.sentinel), nullptr);
    EXPECT_EQ(c.text(255), nullptr);
    EXPECT_TRUE(c.toValue(c.sentinel).isNull());
    EXPECT_TRUE(c.toValue(255).isNull());

    const QVariantMap stored = c.write(c.sentinel);
    const QVariant value = stored.value(QString::fromLatin1(c.key));
    ASSERT_TRUE(stored.contains(QString::fromLatin1(c.key)));
    EXPECT_EQ(value.typeId(), QMetaType::QString) << "a text value, not an invalid one";
    EXPECT_TRUE(value.toString().isNull());
    EXPECT_EQ(c.read(stored), c.sentinel);

    EXPECT_EQ(c.read(QVariantMap()), c.sentinel);
    EXPECT_EQ(c.read(keyHolding(c.key, QVariant())), c.sentinel);
    EXPECT_EQ(c.read(keyHolding(c.key, QVariant::fromValue(nullptr))), c.sentinel);
}

INSTANTIATE_TEST_SUITE_P(Records, IntEnumTable, testing::ValuesIn(intEnumCases()),
                         [](const testing::TestParamInfo<IntEnumCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Records, TextEnumTable, testing::ValuesIn(textEnumCases()),
                         [](const testing::TestParamInfo<TextEnumCase>& info) { return std::string(info.param.name); });
