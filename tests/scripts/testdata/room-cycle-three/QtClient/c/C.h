#pragma once
#include "QtClient/b/B.h"
