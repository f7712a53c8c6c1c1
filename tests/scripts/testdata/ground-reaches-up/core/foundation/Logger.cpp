#include "core/foundation/Logger.h"
#include "core/inventory/OSVersion.h"
