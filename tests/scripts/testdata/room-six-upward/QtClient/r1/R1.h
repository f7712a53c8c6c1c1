#pragma once
#include "QtClient/r2/R2.h"
#include "QtClient/r3/R3.h"
#include "QtClient/r4/R4.h"
#include "QtClient/r5/R5.h"
#include "QtClient/r6/R6.h"
#include "QtClient/r7/R7.h"
