#pragma once
#include "QtClient/c/C.h"
