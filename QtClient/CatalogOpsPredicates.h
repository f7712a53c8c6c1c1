#pragma once
// What a revision's status says about the next step of the fileset operations: whether its
// files may be downloaded or activated, whether an activation or a download can be left out.
// Main thread.

#include "QtClient/FilesetContainer.h"

#include "core/services/ProfileHelper.h"
#include "core/foundation/FilesetPropertyTools.h"

namespace HX::fileset_ops {

inline bool statusIn(FilesetStatusValue status, std::initializer_list<int> values)
{
    for (const int v : values)
        if (int(status) == v)
            return true;
    return false;
}

inline bool mayDownload(const FilesetContainer& c)
{
    return statusIn(c.status, {-149, -32, -5, 2, 22, 130, 134, 1024});
}

inline bool mayActivate(const FilesetContainer& c)
{
    if (statusIn(c.status, {3, 5, 22, -51, -50, 99, 131, 135, 3500, 3501, 3600, 3601}))
        return true;
    if (statusIn(c.status, {4, 7}))
        return c.updateAvailable;
    return false;
}

// Store apps the client installs itself: books, and the other app kinds on a device that is not
// enrolled.
inline bool appHandledByClient(int linkType)
{
    if (linkType == 2)
        return true;
    if (linkType == 1 || linkType == 3 || linkType == 4)
        return !ProfileHelper::isMDMEnrolled();
    return false;
}

inline bool activationNotNeeded(FilesetContainer& c, uint version)
{
    if (version != 0 && version != c.version)
        return false;
    if (statusIn(c.status, {4, 7}))
        return !c.updateAvailable;
    if (statusIn(c.status, {109, 110})) {
        const int type = FilesetPropertyTools::getIOSAppLinkType(c.properties());
        if (type == 3 || type == 4 || type == 1)
            return ProfileHelper::isMDMEnrolled();
        return type != 2;
    }
    return statusIn(c.status, {2048, 2049});
}

inline bool downloadNotNeeded(FilesetContainer& c, uint version)
{
    if (version != 0 && version != c.version)
        return false;
    return int(c.status) == 3 || activationNotNeeded(c, version);
}

inline bool downloadCanBeSkipped(FilesetContainer& c, uint version)
{
    if (int(c.status) == 210)
        return true;
    if (c.containerProcessed
        && (FilesetPropertyTools::filesetSubType(c.filesetProperties) == 40 || c.isDDMAsset() || c.isDDMConfiguration()
            || c.isProfileFileset() || c.isMacITunesAppFileset()))
        return true;
    return downloadNotNeeded(c, version);
}

} // namespace HX::fileset_ops
