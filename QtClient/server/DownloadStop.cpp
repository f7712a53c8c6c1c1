/*
 * Turns a failed result into kFSClientAboutToClose while a shutdown is requested; success passes
 * through even then.
 */
#include "QtClient/server/DownloadStop.h"

#include "core/foundation/FilesetStatusValue.h"
#include "core/foundation/ProcessFlags.h"

namespace HX {

int resultOrStop(int result)
{
    return cutByStop(result) ? kFSClientAboutToClose : result;
}

bool cutByStop(int result)
{
    return result != kFSSuccess && isShutdownRequested();
}

} // namespace HX
