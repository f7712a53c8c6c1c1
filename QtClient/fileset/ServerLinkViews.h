#pragma once
// The plain values the server link reads of a revision (QtClient/server/RevisionDownload.h),
// taken from the revision and its files.

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/server/RevisionDownload.h"

namespace HX {

RevisionDownload revisionDownloadView(const FilesetContainer& revision);
// The files in ascending ID; an empty entry is left out.
FilesToFetch filesToFetch(const FilesetContainer::FileMap& files);

} // namespace HX
