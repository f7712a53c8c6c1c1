/*
 * Copies what a download needs from a revision and its file map into RevisionDownload and
 * FilesToFetch values. The two functions are independent and change neither source.
 */
#include "QtClient/fileset/ServerLinkViews.h"

namespace HX {

RevisionDownload revisionDownloadView(const FilesetContainer& revision)
{
    RevisionDownload view;
    view.revisionId = revision.revisionId;
    view.version = revision.version;
    view.associationId = revision.associationId;
    view.active = revision.isActive();
    view.description = revision.getNameOrIdOrBoth(false);
    view.fullDescription = revision.getNameOrIdOrBoth(true);
    return view;
}

FilesToFetch filesToFetch(const FilesetContainer::FileMap& files)
{
    FilesToFetch list;
    // Room for each map entry, including null ones, so the finished list can be shorter than what
    // was reserved.
    list.reserve(files.size());
    for (const auto& [id, file] : files) {
        if (!file)
            continue;
        list.push_back({file->fileID, file->name, file->dataForkSize, file->resourceForkSize, file->dataForkCRC,
                        file->resourceForkCRC});
    }
    return list;
}

} // namespace HX
