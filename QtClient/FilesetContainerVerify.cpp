// Verifying an active revision and repairing what differs from its description.
#include "QtClient/FilesetContainer.h"

namespace HX {

int FilesetContainer::verifyAllFilesAndFolders() { return -1; }

} // namespace HX
