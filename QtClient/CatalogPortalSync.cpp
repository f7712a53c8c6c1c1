// The catalog's half of the self-service portal: the state the portal shows, and the portal's
// requests turned into work-list actions.
#include "QtClient/Catalog.h"

namespace HX {

void Catalog::syncWithKioskController(bool) {}

} // namespace HX
