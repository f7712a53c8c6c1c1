// The wire tables of the portal link's enumerations against the schema's own names and numbers.
#include "portal/src/api/desktop/ProtocolTypes.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs the Python helper script and parses what it prints: one JSON object per enumeration name,
// mapping each value's name to its number. A failed run is only an EXPECT, so the caller goes on.
// Output that doesn't parse becomes an empty object, and expectTableMatches then stops on it.
QJsonObject schemaEnums()
{
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(portaltest::runPython({portaltest::testdata("enum_names.py")}, &out, &err), 0) << err.toStdString();
    return QJsonDocument::fromJson(out).object();
}

// Every table entry is a schema value with the member's number, and every schema value has an entry.
template <typename T>
void expectTableMatches(WireTable<T> table, const QJsonObject& schema, const char* name)
{
    // An enumeration missing from the script's output arrives here as an empty object, so it's
    // reported by name before any entry is compared.
    ASSERT_FALSE(schema.isEmpty()) << name;
    // Together with the lookup of each entry below, equal sizes also rule out schema values
    // without an entry, as long as the table repeats no wire name.
    EXPECT_EQ(qsizetype(table.size()), schema.size()) << name;
    for (const auto& [wire, member] : table) {
        // This has to be fatal for the table: an absent name would read as 0 below and so match a
        // member numbered 0. It leaves only this helper, so the remaining tables are still
        // checked.
        ASSERT_TRUE(schema.contains(wire.toString())) << name << " " << wire.toString().toStdString();
        EXPECT_EQ(schema.value(wire.toString()).toInt(), int(member)) << name << " " << wire.toString().toStdString();
    }
}

TEST(ProtocolTypes, TablesMatchTheSchema)
{
    const QJsonObject enums = schemaEnums();
    expectTableMatches(msgTypeTable(), enums.value("MsgType").toObject(), "MsgType");
    expectTableMatches(filesetStatusTable(), enums.value("KioskFileset.Status").toObject(), "Status");
    expectTableMatches(filesetInstallabilityTable(), enums.value("KioskFileset.KiokInstallability").toObject(), "Installability");
    expectTableMatches(rebootModeTable(), enums.value("KioskFileset.RebootMode").toObject(), "RebootMode");
    expectTableMatches(filesetTypeTable(), enums.value("KioskInfo.KioskFilesetType").toObject(), "FilesetType");
    expectTableMatches(trackingStateTable(), enums.value("ControllerState.TrackingState").toObject(), "TrackingState");
    expectTableMatches(licenseAssignmentTable(), enums.value("LicenseAssignmentType").toObject(), "LicenseAssignment");
    // The geolocation error travels as its code: the codes are the schema's numbers.
    const QJsonObject geo = enums.value("GeoLocationError").toObject();
    EXPECT_EQ(codeToError(geo.value("geoLocationAccessError").toInt()), GeolocationError::permissionsError);
    EXPECT_EQ(codeToError(geo.value("geoLocationClosedError").toInt()), GeolocationError::closedError);
    EXPECT_EQ(codeToError(geo.value("geoLocationUnknownSourceError").toInt()), GeolocationError::unknownSourceError);
    EXPECT_EQ(codeToError(geo.value("geoLocationNoError").toInt()), GeolocationError::noError);
}

// Unrecognised text is handled differently per enumeration: some routines replace it with a fixed
// member, others return an empty optional that the caller must test.
TEST(ProtocolTypes, RoutinesBothWaysAndTheirReplacements)
{
    EXPECT_EQ(msgTypeToString(MsgType::startTvSessionRequest), QString("startTvSessionRequest"));
    // The unknown member has no wire name, so there is nothing to send for it.
    EXPECT_FALSE(msgTypeToString(MsgType::unknown));
    EXPECT_EQ(msgTypeFromString("httpGetResp"), MsgType::httpGetResp);
    // Here the replacement is itself a member with a wire name, as the next check shows, so it
    // converts back to text.
    EXPECT_EQ(filesetStatusFromString("nope"), KioskFilesetStatus::invalid);
    EXPECT_EQ(filesetStatusToString(KioskFilesetStatus::invalid), QString("INVALID"));
    EXPECT_EQ(filesetInstallabilityToString(KioskFilesetInstallability::vppIsNotReinstallable), QString("VPPNotReinstallable"));
    EXPECT_FALSE(filesetInstallabilityFromString("installable"));   // case counts
    EXPECT_EQ(filesetTypeFromString("TypeUnheardOf"), KioskInfoFilesetType::normalFileset);
    EXPECT_EQ(licenseAssignmentFromString(""), LicenseAssignmentType::assignLicenseToUser);
    EXPECT_FALSE(trackingStateFromString("Lost"));
    // No reboot mode stays no text instead of becoming a default mode.
    EXPECT_FALSE(rebootModeToString(std::nullopt));
}

} // namespace
