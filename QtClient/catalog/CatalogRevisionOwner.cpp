// The catalog as the owner its revisions report to.
#include "QtClient/catalog/Catalog.h"

#include "QtClient/fileset/FilesetContainer.h"

namespace HX {

void Catalog::connectRevision(FilesetContainer* revision)
{
    connect(revision, &FilesetContainer::statusUpdated, this, &Catalog::filesetStatusChanged);
    connect(revision, &FilesetContainer::rebootMessageChanged, this, &Catalog::rebootMessageChanged);
}

} // namespace HX
