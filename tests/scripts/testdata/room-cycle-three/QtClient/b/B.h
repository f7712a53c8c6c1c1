#pragma once
#include "QtClient/a/A.h"
