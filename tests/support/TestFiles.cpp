/*
 * Small helpers over QFile and stat(2) that give a test one call to create a file, read it whole
 * or get its mode.
 */
#include "support/TestFiles.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace hxtest {

QString writeTempFile(const QString& relative, const QByteArray& bytes)
{
    const QString path = tempPath(relative);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

unsigned fileMode(const QString& path)
{
    struct stat st {};
    // The mask drops the file type bits: st_mode 0100644 gives 0644.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace hxtest
