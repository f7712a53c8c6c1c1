// Taking a revision out of force (passive), removing it, and updating it to a newer version.
#include "QtClient/Catalog.h"

namespace HX {

ErrorAndFilesetStatus Catalog::actionMakeFilesetPassive(uint, uint, uint) { return ErrorAndFilesetStatus(19); }

ErrorAndFilesetStatus Catalog::actionDeleteFileset(uint, uint, uint) { return ErrorAndFilesetStatus(19); }

ErrorAndFilesetStatus Catalog::mergeFilesetChanges(uint, uint, uint) { return ErrorAndFilesetStatus(11); }

} // namespace HX
