#pragma once
// What the server link reads of a revision it downloads or reports on, as plain values taken
// from the revision when the link asks (through ServerLinkHooks), so the link needs no revision
// object of its own.

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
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

// What a status report carries beside the status itself.
struct RevisionReport {
    int installType = 0;
    QList<gpb_client::FilesetScriptStatus> scripts;
    bool selectedByDefault = false;
};

} // namespace HX
