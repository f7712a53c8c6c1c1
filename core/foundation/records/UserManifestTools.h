#pragma once
// Conversions between the protobuf user manifest and its binary form, and the name and
// time-slot fill-ins of the server side. Static functions; no shared state.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

namespace gpb_client {
class UserManifest;
}

class UserManifestTools {
public:
    // The key under which a built manifest response is stored.
    static QString userManifestResponseKey();

    // The binary manifest of `manifest` (imagingFilesets when imaging, else filesets) with
    // version-3 fileset records; names come from the maps (fileset id, respectively revision
    // id, to name), a missing id giving an empty name. `platform` is the writing system's
    // one-byte platform code.
    static QByteArray manifestBytesFromGpb(const gpb_client::UserManifest& manifest,
                                           const QHash<quint32, QString>& filesetNames,
                                           const QHash<quint32, QString>& revisionNames, bool imaging,
                                           quint8 platform);
    // The same, written as this system's platform code.
    static QByteArray manifestBytesFromGpb(const gpb_client::UserManifest& manifest,
                                           const QHash<quint32, QString>& filesetNames,
                                           const QHash<quint32, QString>& revisionNames, bool imaging);

    // Sets fileset_name and fileset_revision_name of every entry of `filesets` (not
    // imagingFilesets) from the maps; an empty text when the id is missing.
    static void updateFilesetAndRevisionNames(gpb_client::UserManifest& manifest,
                                              const QHash<quint32, QString>& filesetNames,
                                              const QHash<quint32, QString>& revisionNames);

    // Sets allowed_timeslot of every entry of `filesets` whose allowed_timeslot_id is mapped.
    static void updateTimeSlots(gpb_client::UserManifest& manifest, const QHash<quint32, QString>& timeSlots);
};
