/*
 * Checks that dataFromFile tells a missing file from an empty one, through the ok flag and through
 * null against merely empty data, and that firstOf copes with an empty list.
 */
#include "core/services/FileAndListHelpers.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace hxtest;

TEST(FileAndListHelpers, DataFromFileReportsExistenceAndContent)
{
    const QString path = tempPath(QStringLiteral("data.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length 3 keeps the zero byte in the middle; without it the array would end
    // after "a".
    file.write(QByteArray("a\0b", 3));
    file.close();
    bool ok = false;
    EXPECT_EQ(dataFromFile(path, &ok), QByteArray("a\0b", 3));
    EXPECT_TRUE(ok);

    const QString empty = tempPath(QStringLiteral("empty"));
    // The temporary QFile creates the file and closes it when the statement ends, leaving zero
    // bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const QByteArray emptyData = dataFromFile(empty, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(emptyData.isEmpty());
    EXPECT_FALSE(emptyData.isNull());

    const QByteArray missing = dataFromFile(tempPath(QStringLiteral("missing")), &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(missing.isNull());
    EXPECT_TRUE(dataFromFile(tempPath(QStringLiteral("missing"))).isNull());
}

TEST(FileAndListHelpers, FirstOfEmptyListIsEmpty)
{
    EXPECT_EQ(firstOf({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a"));
    EXPECT_TRUE(firstOf({}).isEmpty());
}
