// Reinstall requests, the consistency repair of the full check, and the priority hold of
// activations.
#include "QtClient/Catalog.h"

namespace HX {

void Catalog::handleReactivations() {}

void Catalog::reactivateDiskFullStatusFilesets() {}

bool Catalog::consistencyCheckForDownloadingAndActivatingFilesets() { return false; }

std::unordered_set<uint> Catalog::consistencyRemoveFromInventoryIfBlocked(
    ActionType, const std::function<bool(const QSharedPointer<FilesetContainer>&)>&)
{
    return {};
}

bool Catalog::higherPriorityFilesetFound(uint) { return false; }

} // namespace HX
