// Installer packages of package filesets, run after the revision's files are in place.
#include "QtClient/Catalog.h"

namespace HX {

ErrorAndFilesetStatus Catalog::runInstallerWithID(const FilesetContainerPtr&) { return ErrorAndFilesetStatus(8); }

gpb_installer::InstallerInfoList Catalog::getInstallerIdentifiersFromProperties(const PListDocument&)
{
    return {};
}

} // namespace HX
