/*
 * Maps a file to the path of its resource fork through the file-attributes layer, and checksums
 * that fork by opening it as an ordinary QFile.
 */
#include "core/fileset/ResourceFork.h"

#include "core/foundation/CRC32.h"
#include "core/foundation/Logger.h"
#include "core/platform/FileAttributes.h"

ResourceFork::ResourceFork(const QString& filePath, QObject* parent)
    : QFile(resourceForkPathForFile(filePath), parent)
{
}

QString ResourceFork::resourceForkPathForFile(const QString& filePath)
{
    return HX::fileAttributes().resourceForkFilePath(filePath);
}

quint32 ResourceFork::crc(const QString& filePath)
{
    // The local object closes the device when it goes out of scope, on both return paths.
    ResourceFork fork(filePath);
    if (!fork.open(QIODevice::ReadOnly)) {
        LOG_INFO("ResourceFork::crc: could not open the file %1", filePath);
        return 0;
    }
    return getCRCFromDevice(&fork);
}
