#pragma once
// What the server link reads of a revision it downloads or reports on, as plain values taken
// from the revision when the link asks, so the link needs no revision object of its own: the
// caller of a download hands the link a DownloadedRevision.

#include "core/foundation/FilesetStatusValue.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace HX {

// One file of a revision: the forks to fetch into its passive copy and the CRC-32 of each (0:
// none known).
struct FileToFetch {
    quint32 fileID = 0;
    QString name;
    std::int64_t dataForkSize = 0;
    std::int64_t resourceForkSize = 0; // 0 without a resource fork
    quint32 dataForkCRC = 0;
    quint32 resourceForkCRC = 0;
};

// The files of a revision (or the part of them to fetch), in ascending fileID.
using FilesToFetch = std::vector<FileToFetch>;

// The revision as the download loop reads it.
struct RevisionDownload {
    quint32 revisionId = 0;
    quint32 version = 0;
    quint32 associationId = 0;
    // Active at the time of asking.
    bool active = false;
    // The log's descriptions of the revision: its name or its ID, and both.
    QString description;
    QString fullDescription;
};

// The revision a download fetches the files of, handed by the caller for the length of the
// download (QtClient/fileset/RevisionDownloadHandle.h over a revision the catalog holds).
class DownloadedRevision {
public:
    virtual ~DownloadedRevision() = default;
    virtual quint32 revisionId() const = 0;
    // The revision as it is at the time of asking; nothing when its owner does not hold it.
    virtual std::optional<RevisionDownload> view() const = 0;
    // Its files, in ascending fileID; none when it is not held.
    virtual FilesToFetch files() const = 0;
    // Makes the passive copy of each file whose active copy matches it exactly by a link; the
    // IDs of those linked.
    virtual std::vector<quint32> linkMatchingActiveCopies() = 0;
    virtual void setStatus(FilesetStatusValue status, float progress) = 0;
    // The portal's picture of the download: its text and how far it is (0..1), as the server hears it.
    virtual void showOnPortal(const QString& text, double fraction) = 0;
};

// What a status report carries beside the status itself.
struct RevisionReport {
    int installType = 0;
    QList<gpb_client::FilesetScriptStatus> scripts;
    bool selectedByDefault = false;
};

} // namespace HX
