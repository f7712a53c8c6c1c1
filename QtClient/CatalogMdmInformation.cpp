// What an MDM-enrolled device holds of the MDM channel's work (profiles, macOS updates, store
// apps, declarative configurations), posted to the web service when it changed.
#include "QtClient/Catalog.h"

namespace HX {

void Catalog::updateMacMDMInformation(bool, bool) {}

void Catalog::slotSetMDMProfileListReceived(const QMap<QString, QVariant>&, const NetworkReply&, bool, bool) {}

} // namespace HX
