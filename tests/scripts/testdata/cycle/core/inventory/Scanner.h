#pragma once
#include "core/services/Vault.h"
