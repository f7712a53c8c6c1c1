#pragma once
// Small file helpers the tests share.

#include <QByteArray>
#include <QString>

namespace hxtest {

// Writes `bytes` to tempPath(relative) (a failure to open is a test failure) and returns the path.
QString writeTempFile(const QString& relative, const QByteArray& bytes);

// The file's bytes; empty when it cannot be read.
QByteArray fileContents(const QString& path);

// The permission bits (07777) of the file; 0 when it does not exist.
unsigned fileMode(const QString& path);

} // namespace hxtest
