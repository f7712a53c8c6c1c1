#include "core/foundation/records/UserManifestTools.h"

#include "core/foundation/MachineIdentity.h"

#include "core/foundation/TextHelpers.h"
#include "core/foundation/records/HXUserManifestFilesetRecord.h"
#include "core/foundation/records/HXUserManifestHeader.h"
#include "core/foundation/records/HXUserManifestRestrictionRecord.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDataStream>
#include <QIODevice>

QString UserManifestTools::userManifestResponseKey()
{
    return QStringLiteral("hx_model_user_manifest_response");
}

namespace {

quint32 low32(qint64 seconds)
{
    return quint32(quint64(seconds) & 0xFFFFFFFFu);
}

void writeFileset(QDataStream& out, const gpb_client::UserManifestFileset& entry, bool imaging,
                  const QHash<quint32, QString>& filesetNames, const QHash<quint32, QString>& revisionNames)
{
    const QByteArray filesetName = toUTF16BE(filesetNames.value(entry.id()));
    const QByteArray revisionName = toUTF16BE(revisionNames.value(entry.revision_id()));

    HXUserManifestFilesetRecordV3 r;
    r.magic = r.magic2 = imaging ? HXUserManifestFilesetRecord::kImagingMagic : HXUserManifestFilesetRecord::kUserMagic;
    r.revisionId = entry.revision_id();
    r.revisionVersion = entry.version();
    r.downloadTime = low32(entry.download_time());
    r.activationTime = low32(entry.activate_time());
    r.passiveTime = low32(entry.passive_time());
    r.deletionTime = low32(entry.delete_time());
    r.portal = entry.kiosk() ? 1 : 0;
    r.dependencyCount = quint32(entry.dependencies_size());
    r.appLinkId = entry.applink_id();
    // An absent enum would read as its first value; absent means 0 here.
    r.licenseAssignmentType = entry.has_license_assignment() ? quint8(entry.license_assignment()) : 0;
    r.appLinkType = quint8(entry.applink_type());
    r.criticalLevel = quint8(entry.critical_level());
    r.selectedByDefault = entry.revision_selected_by_default() ? 1 : 0;
    r.rebootDeadline = entry.reboot_deadline_time();
    r.filesetId = entry.id();
    r.filesetNameLength = quint32(filesetName.size());
    for (const gpb_client::UserFilesetDependency& d : entry.dependencies()) {
        r.dependencies.push_back({d.fileset_revision_id(), d.version()});
        r.revisionDependencies.push_back({d.fileset_id(), qint8(d.revision_selected_by_default() ? 1 : 0)});
    }
    r.hasTrailer = true;
    r.distanceToTarget = entry.distance_to_target();
    r.associationId = entry.association_id();
    r.revisionNameLength = quint32(revisionName.size());
    r.recordSize = HXUserManifestFilesetRecord::kFixedSize + HXUserManifestFilesetRecordV3::kTrailerSize
                 + (FilesetDependency::kSize + RevisionDependency::kSize) * r.dependencyCount
                 + r.filesetNameLength + r.revisionNameLength;
    out << r;
    out.writeRawData(revisionName.constData(), int(revisionName.size()));
    out.writeRawData(filesetName.constData(), int(filesetName.size()));
}

void writeRestriction(QDataStream& out, const gpb_client::UserManifestRestriction& entry)
{
    const QByteArray bundle = toUTF16BE(QString::fromStdString(entry.bundle_id()));
    HXUserManifestRestrictionRecord r;
    r.magic = r.magic2 = HXUserManifestRestrictionRecord::kMagic;
    r.recordSize = HXUserManifestRestrictionRecord::kFixedSize + quint32(bundle.size());
    r.revisionId = entry.fileset_revision_id();
    r.filesetVersion = entry.fileset_version();
    r.filesetId = entry.fileset_id();
    r.distanceToTarget = entry.distance_to_target();
    r.associationId = entry.association_id();
    r.bundleIdLength = quint32(bundle.size());
    out << r;
    out.writeRawData(bundle.constData(), int(bundle.size()));
}

} // namespace

QByteArray UserManifestTools::manifestBytesFromGpb(const gpb_client::UserManifest& manifest,
                                                   const QHash<quint32, QString>& filesetNames,
                                                   const QHash<quint32, QString>& revisionNames, bool imaging,
                                                   quint8 platform)
{
    const auto& filesets = imaging ? manifest.imagingfilesets() : manifest.filesets();
    HXUserManifestHeader h;
    h.magic = h.magic2 = imaging ? HXUserManifestHeader::kImagingMagic : HXUserManifestHeader::kUserMagic;
    h.version = 1;
    h.platform = h.platform2 = platform;
    h.modelNumber = quint32(manifest.model_number());
    h.userIdLow = quint32(manifest.user_id() & 0xFFFFFFFFu);
    h.userIdHigh = quint32(manifest.user_id() >> 32);
    h.filesetCount = quint32(filesets.size());
    h.headerSize = HXUserManifestHeader::kSize;
    h.restrictionCount = quint32(manifest.restrictions_size());

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << h;
    for (const gpb_client::UserManifestFileset& entry : filesets)
        writeFileset(out, entry, imaging, filesetNames, revisionNames);
    for (const gpb_client::UserManifestRestriction& entry : manifest.restrictions())
        writeRestriction(out, entry);
    return bytes;
}

void UserManifestTools::updateFilesetAndRevisionNames(gpb_client::UserManifest& manifest,
                                                      const QHash<quint32, QString>& filesetNames,
                                                      const QHash<quint32, QString>& revisionNames)
{
    for (gpb_client::UserManifestFileset& entry : *manifest.mutable_filesets()) {
        entry.set_fileset_name(filesetNames.value(entry.id()).toStdString());
        entry.set_fileset_revision_name(revisionNames.value(entry.revision_id()).toStdString());
    }
}

void UserManifestTools::updateTimeSlots(gpb_client::UserManifest& manifest, const QHash<quint32, QString>& timeSlots)
{
    for (gpb_client::UserManifestFileset& entry : *manifest.mutable_filesets()) {
        if (!entry.has_allowed_timeslot_id())
            continue;
        const auto it = timeSlots.constFind(entry.allowed_timeslot_id());
        if (it != timeSlots.constEnd())
            entry.set_allowed_timeslot(it->toStdString());
    }
}

QByteArray UserManifestTools::manifestBytesFromGpb(const gpb_client::UserManifest& manifest,
                                                   const QHash<quint32, QString>& filesetNames,
                                                   const QHash<quint32, QString>& revisionNames, bool imaging)
{
    return manifestBytesFromGpb(manifest, filesetNames, revisionNames, imaging,
                                clientPlatformTypeFromSystemVersion());
}
