#include "core/foundation/ServingSettings.h"

QString gDataFolderPath;
qint32 gMaxKBps = 0;
