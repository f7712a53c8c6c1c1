#pragma once
// The two settings of the serving side (a relay or the server): its data folder and its send
// rate limit. Nothing in the daemon sets them; the serving program sets both once before it
// accepts its first connection, and they are only read afterwards, without locking.

#include <QString>
#include <QtGlobal>

// Folder of the served files (data forks, resource forks, CRC side files, "FILESETS").
extern QString gDataFolderPath;
// KiB per second per socket; 0: no limit.
extern qint32 gMaxKBps;
