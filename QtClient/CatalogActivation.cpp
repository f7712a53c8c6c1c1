// Activation of one held fileset revision.
#include "QtClient/Catalog.h"

namespace HX {

ErrorAndFilesetStatus Catalog::actionActivateFileset(uint, bool, uint) { return ErrorAndFilesetStatus(-5); }

} // namespace HX
