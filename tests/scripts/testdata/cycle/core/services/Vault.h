#pragma once
#include "core/foundation/Logger.h"
#include "core/inventory/Scanner.h"
