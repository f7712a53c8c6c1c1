#include "core/platform/ExtendedAccessList.h"
#include "support/TestFiles.h"

#include <cerrno>
#include <sys/xattr.h>

#include <gtest/gtest.h>

namespace {

using HX::AccessListEntry;

TEST(ExtendedAccessListTest, StoredFormRoundTripsAndRefusesDamage)
{
    const QList<AccessListEntry> entries{{AccessListEntry::Allow, QByteArray(16, 'u'), 2 | 64, 0x20},
                                         {AccessListEntry::Deny, QByteArray(), 4, 0}};
    const QByteArray bytes = HX::encodeAccessList(entries);
    EXPECT_EQ(bytes.size(), 13 + 16 + 13);
    EXPECT_EQ(HX::decodeAccessList(bytes), entries);
    EXPECT_EQ(HX::decodeAccessList(QByteArray()), QList<AccessListEntry>());
    EXPECT_FALSE(HX::decodeAccessList(bytes.left(bytes.size() - 1)));
    QByteArray badLength = bytes;
    badLength[12] = 5;
    EXPECT_FALSE(HX::decodeAccessList(badLength));
}

TEST(ExtendedAccessListTest, LinuxKeepsTheListInAnExtendedAttribute)
{
    const QString path = hxtest::writeTempFile(QStringLiteral("acl.txt"), "x");
    HX::ExtendedAccessList& layer = HX::nativeExtendedAccessList();
    EXPECT_FALSE(layer.read(path));
    const QList<AccessListEntry> entries{{AccessListEntry::Allow, QByteArray(16, '\x07'), 2, 0}};
    const int error = layer.write(path, entries);
    if (error == ENOTSUP || error == EOPNOTSUPP)
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    ASSERT_EQ(error, 0);
    EXPECT_EQ(layer.read(path), entries);
    ASSERT_EQ(layer.write(path, {}), 0);
    EXPECT_EQ(layer.read(path), QList<AccessListEntry>());
    EXPECT_EQ(layer.write(path + QStringLiteral(".missing"), entries), ENOENT);
}

} // namespace
