#pragma once

#include <QString>

// MD5 of the file's content in 32 lower-case hexadecimal digits; empty when the file cannot be
// opened (with a toolkit warning naming it).
QString calculateMD5Checksum(const QString& path);
