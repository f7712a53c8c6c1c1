// The catalog's steps on one fileset revision: fetching its container and checking its
// requirements, downloading its files, and the small inventory operations they share.
#include "QtClient/Catalog.h"

namespace HX {

ErrorAndFilesetStatus Catalog::actionDownloadFilesetContainer(uint, uint, uint, const QString&, const QString&,
                                                              std::int64_t, uint, uint)
{
    return ErrorAndFilesetStatus(11);
}

ErrorAndFilesetStatus Catalog::actionDownloadNewFilesetContainer(uint, uint, uint, FilesetContainerPtr& newContainer)
{
    newContainer.reset();
    return ErrorAndFilesetStatus(11);
}

ErrorAndFilesetStatus Catalog::actionDownloadFilesetFiles(uint, uint) { return ErrorAndFilesetStatus(11); }

void Catalog::removeFromInventories(uint) {}

bool Catalog::isInstalledByPackageManager(uint) const { return false; }

void Catalog::removeScriptStatus(uint) {}

} // namespace HX
