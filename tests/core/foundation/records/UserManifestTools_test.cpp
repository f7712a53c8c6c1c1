/*
 * Builds binary user manifests from protobuf messages and compares them with bytes that a Python
 * script produced independently. The sample helpers fill either the normal or the imaging fileset
 * list, and the same imaging flag then goes to the builder. Further tests walk a built manifest
 * with the record readers, check the platform default, and check the functions that fill names and
 * time slots into the message itself. The simulated system version is process-wide state; the
 * other tests that build bytes pass their platform explicitly and do not depend on it.
 */
#include "RecordFixtures.h"

#include "core/foundation/MachineIdentity.h"
#include "core/foundation/records/HXUserManifestFilesetRecord.h"
#include "core/foundation/records/HXUserManifestHeader.h"
#include "core/foundation/records/UserManifestTools.h"
#include "core/platform/OSVersion.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QBuffer>

#include <gtest/gtest.h>

using hxtest::recordFixture;

namespace {

// Adds one fileset with nearly every field set and two dependencies, then a sparse one with just
// its ids. The pair covers both full values and defaults, and most numbers differ from each other
// so that swapped fields show up in the bytes.
void fillFilesets(google::protobuf::RepeatedPtrField<gpb_client::UserManifestFileset>* filesets)
{
    gpb_client::UserManifestFileset* a = filesets->Add();
    a->set_revision_id(1002);
    a->set_version(3);
    a->set_kiosk(true);
    a->set_download_time((qint64(1) << 32) + 5); // only the low 32 bits are kept
    a->set_activate_time(6);
    a->set_passive_time(7);
    a->set_delete_time(8);
    a->set_applink_id(55);
    a->set_license_assignment(gpb_server::kAssignLicenseToDevice);
    a->set_applink_type(1);
    a->set_critical_level(3);
    a->set_revision_selected_by_default(true);
    a->set_reboot_deadline_time(1700000000);
    a->set_id(78);
    a->set_distance_to_target(12);
    a->set_association_id(34);
    for (auto [rev, ver, fs, sel] : {std::tuple{2001u, 4u, 88u, true}, std::tuple{2002u, 5u, 89u, false}}) {
        gpb_client::UserFilesetDependency* d = a->add_dependencies();
        d->set_fileset_revision_id(rev);
        d->set_version(ver);
        d->set_fileset_id(fs);
        d->set_revision_selected_by_default(sel);
    }
    gpb_client::UserManifestFileset* b = filesets->Add();
    b->set_revision_id(1003);
    b->set_id(79); // no names in the maps
}

// The flag chooses which of the two lists receives the filesets, and the other stays empty. A
// caller must give the same flag to manifestBytesFromGpb.
gpb_client::UserManifest sampleManifest(bool imaging)
{
    gpb_client::UserManifest m;
    m.set_model_number(4);
    // The two halves of the 64-bit id differ, 3 above and 9 below, so a truncated or swapped id
    // would change the output.
    m.set_user_id(0x0000000300000009ull);
    fillFilesets(imaging ? m.mutable_imagingfilesets() : m.mutable_filesets());
    gpb_client::UserManifestRestriction* r = m.add_restrictions();
    r->set_bundle_id("com.example.app");
    r->set_fileset_revision_id(501);
    r->set_fileset_version(2);
    r->set_fileset_id(66);
    r->set_distance_to_target(3);
    r->set_association_id(44);
    return m;
}

// Just fileset 78 and revision 1002 have names. Fileset 79 and revision 1003 are missing on
// purpose, to exercise the empty-name path.
const QHash<quint32, QString> kFilesetNames{{78, QStringLiteral("Chrome")}};
const QHash<quint32, QString> kRevisionNames{{1002, QStringLiteral("Chrome 120")}};

} // namespace

TEST(UserManifestTools, BuildsTheBinaryManifestByteForByte)
{
    for (bool imaging : {false, true}) {
        SCOPED_TRACE(imaging ? "imaging" : "user");
        const QByteArray built = UserManifestTools::manifestBytesFromGpb(sampleManifest(imaging), kFilesetNames,
                                                                         kRevisionNames, imaging, quint8('l'));
        const QByteArray expected = recordFixture(imaging ? "built_imaging_manifest" : "built_manifest");
        // Compared as hex text so that a mismatch prints readable strings.
        EXPECT_EQ(built.toHex().toStdString(), expected.toHex().toStdString());
    }
}

TEST(UserManifestTools, BuiltManifestReadsBackWithTheRecordReaders)
{
    QByteArray bytes = UserManifestTools::manifestBytesFromGpb(sampleManifest(false), kFilesetNames,
                                                               kRevisionNames, false, quint8('l'));
    // The test reads from the device and from the stream in turn. That works because QDataStream
    // does no buffering of its own, so both share the buffer's position.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    HXUserManifestHeader h;
    in >> h;
    EXPECT_EQ(h.filesetCount, 2u);
    HXUserManifestFilesetRecordV3 first, second;
    in >> first;
    // The name bytes follow the fixed record directly and have to be skipped. The next record
    // starts right after them, so the two dependencies of the first fileset do not lie in between.
    buffer.read(first.revisionNameLength + first.filesetNameLength);
    in >> second;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(second.filesetId, 79u);
    EXPECT_EQ(second.filesetNameLength, 0u) << "missing name: empty, length 0";
    EXPECT_EQ(second.recordSize, 80u);
}

TEST(UserManifestTools, ManifestWithOnlyRestrictions)
{
    gpb_client::UserManifest m;
    m.set_model_number(9);
    m.set_user_id(0x0000000500000007ull);
    for (const char* bundle : {"com.example.app", "org.example.other"}) {
        gpb_client::UserManifestRestriction* r = m.add_restrictions();
        r->set_bundle_id(bundle);
        r->set_fileset_revision_id(std::string(bundle) == "com.example.app" ? 501 : 502);
        r->set_fileset_version(2);
        r->set_fileset_id(66);
        r->set_distance_to_target(3);
        r->set_association_id(44);
    }
    // Without filesets there is nothing to look up, so both name maps can be empty.
    EXPECT_EQ(UserManifestTools::manifestBytesFromGpb(m, {}, {}, false, quint8('l')).toHex(),
              recordFixture("manifest_restrictions_only").toHex());
}

TEST(UserManifestTools, DefaultPlatformIsThisSystems)
{
    // 14 and 15 map to different platform codes, so the header bytes must differ.
    OSVersion::getMutableSystemVersionForTests().setVersionForTests(14, 5);
    const QByteArray bytes = UserManifestTools::manifestBytesFromGpb(sampleManifest(false), {}, {}, false);
    EXPECT_EQ(bytes, UserManifestTools::manifestBytesFromGpb(sampleManifest(false), {}, {}, false,
                                                             clientPlatformTypeFromSystemVersion()));
    // The default platform is worked out at each call and not remembered, so the same manifest
    // built after this change must differ. The version remains 15.0 when the test ends.
    OSVersion::getMutableSystemVersionForTests().setVersionForTests(15, 0);
    EXPECT_NE(bytes, UserManifestTools::manifestBytesFromGpb(sampleManifest(false), {}, {}, false));
}

TEST(UserManifestTools, NameAndTimeSlotFillIns)
{
    gpb_client::UserManifest m = sampleManifest(false);
    // Puts the same filesets into the imaging list too, which shows that the name filler passes
    // over entries it could otherwise have named.
    fillFilesets(m.mutable_imagingfilesets());
    m.mutable_filesets(0)->set_allowed_timeslot_id(7);
    // Slot 8 is not in the map given below and its entry already has a text. That text must
    // survive, whereas the entry with slot 7 receives the mapped one.
    m.mutable_filesets(1)->set_allowed_timeslot_id(8);
    m.mutable_filesets(1)->set_allowed_timeslot("kept");
    UserManifestTools::updateFilesetAndRevisionNames(m, kFilesetNames, kRevisionNames);
    UserManifestTools::updateTimeSlots(m, {{7, QStringLiteral("weekdays 9-17")}});
    EXPECT_EQ(m.filesets(0).fileset_name(), "Chrome");
    EXPECT_EQ(m.filesets(0).fileset_revision_name(), "Chrome 120");
    // An unknown fileset still gets the name field set, to an empty string. The protobuf presence
    // check tells this apart from a field that was left alone.
    EXPECT_TRUE(m.filesets(1).has_fileset_name());
    EXPECT_EQ(m.filesets(1).fileset_name(), "");
    EXPECT_FALSE(m.imagingfilesets(0).has_fileset_name()) << "imaging entries are not touched";
    EXPECT_EQ(m.filesets(0).allowed_timeslot(), "weekdays 9-17");
    EXPECT_EQ(m.filesets(1).allowed_timeslot(), "kept");
    EXPECT_EQ(UserManifestTools::userManifestResponseKey(), QStringLiteral("hx_model_user_manifest_response"));
}
