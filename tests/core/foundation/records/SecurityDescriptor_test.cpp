/*
 * Pins down the serialised form of HX::SecurityDescriptor byte by byte, then feeds altered and
 * shortened copies of it back to the reader. The entry helper builds the access entries for these
 * cases, and the result goes through toByteArray and the constructor that takes bytes. Separate
 * tests cover what equality compares and how textual SIDs map to predefined names and Unix ids.
 * All of it runs in memory, and the tests share no state.
 */
#include "core/foundation/records/SecurityDescriptor.h"

#include <gtest/gtest.h>

namespace {

// Keeps the DataLength word in step with the identity bytes, as a consistent entry needs. Words
// not assigned here keep what a new HXACE holds.
HXACE entry(quint32 tag, quint32 uid, const QByteArray& sid)
{
    HXACE ace;
    ace.words[HXACE::Tag] = tag;
    ace.words[HXACE::UserId] = uid;
    ace.words[HXACE::IsUser] = 1;
    ace.words[HXACE::FixedSize] = HXACE::kFixedSize;
    ace.words[HXACE::DataLength] = quint32(sid.size());
    ace.words[HXACE::ReadData] = 1;
    ace.data = sid;
    return ace;
}

TEST(SecurityDescriptorTest, EmptyDescriptorIsZeroBytes)
{
    HX::SecurityDescriptor empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.toByteArray().isEmpty());
    EXPECT_TRUE(HX::SecurityDescriptor(QByteArray()).isEmpty());

    HX::SecurityDescriptor formOnly;
    formOnly.ownerForm = HX::SecurityDescriptor::UuidBytes;
    EXPECT_FALSE(formOnly.isEmpty());
    // Lengths 0 and 0, no entries, form 1, then two absent arrays.
    EXPECT_EQ(formOnly.toByteArray().toHex(), QByteArray("00000000000000000000000000000001ffffffffffffffff"));
}

TEST(SecurityDescriptorTest, ByteLayout)
{
    HX::SecurityDescriptor descriptor;
    descriptor.ownerForm = HX::SecurityDescriptor::SidText;
    descriptor.owner = "S-1-5-18";
    descriptor.entries.append(entry(2, 501, QByteArray::fromHex("00112233445566778899aabbccddeeff")));
    const QByteArray bytes = descriptor.toByteArray();
    // owner length 8, group length 0, one entry, form 2, owner array, group absent.
    EXPECT_EQ(bytes.left(16).toHex(), QByteArray("00000008000000000000000100000002"));
    // A stream byte array is a four-byte length followed by its bytes: 4 + 8 = 12 bytes from
    // offset 16, which puts the group at offset 28.
    EXPECT_EQ(bytes.mid(16, 12), QByteArray::fromHex("00000008") + "S-1-5-18");
    // The group was never assigned, so it is a null QByteArray, which QDataStream writes as
    // ffffffff. An empty but non-null array would be written as length 0.
    EXPECT_EQ(bytes.mid(28, 4).toHex(), QByteArray("ffffffff"));
    // The entry: 31 words, then its identity as a stream byte array.
    EXPECT_EQ(bytes.size(), 32 + 124 + 4 + 16);
    // The entry starts at 32 with its tag, 2, and then the user id, 501 or 0x1f5.
    EXPECT_EQ(bytes.mid(32, 8).toHex(), QByteArray("00000002000001f5"));
    EXPECT_EQ(bytes.mid(32 + 124, 4).toHex(), QByteArray("00000010"));

    const HX::SecurityDescriptor read(bytes);
    EXPECT_EQ(read, descriptor);
    // Compared on its own because descriptor equality does not look at the entries' identity
    // bytes.
    EXPECT_EQ(read.entries.at(0).data, descriptor.entries.at(0).data);
    EXPECT_EQ(read.toByteArray(), bytes);
}

TEST(SecurityDescriptorTest, ReadingIgnoresTheLengthWordsAndStopsAtDamage)
{
    HX::SecurityDescriptor descriptor;
    descriptor.ownerForm = HX::SecurityDescriptor::UuidBytes;
    descriptor.owner = QByteArray(16, '\x01');
    descriptor.group = QByteArray(16, '\x02');
    // Each of these entries takes 124 bytes of words, 4 of length and 1 of identity, 129 in all.
    // Dropping the last 60 bytes below therefore damages the second entry and leaves the first
    // complete.
    descriptor.entries = {entry(1, 1, "a"), entry(2, 2, "b")};
    QByteArray bytes = descriptor.toByteArray();

    QByteArray lying = bytes;
    // Overwrites the owner and group length words, bytes 0 to 7. The result must still be equal,
    // since the arrays further on carry their own lengths.
    lying.replace(0, 8, QByteArray::fromHex("7fffffff7fffffff"));
    EXPECT_EQ(HX::SecurityDescriptor(lying), descriptor);

    // A count far beyond the bytes: only the entries present are read.
    QByteArray counted = bytes;
    counted.replace(8, 4, QByteArray::fromHex("ffffffff"));
    EXPECT_EQ(HX::SecurityDescriptor(counted).entries.size(), 2);

    // Cut inside the second entry: the first survives.
    EXPECT_EQ(HX::SecurityDescriptor(bytes.left(bytes.size() - 60)).entries.size(), 1);
}

TEST(SecurityDescriptorTest, EqualityIgnoresEntryIdentities)
{
    HX::SecurityDescriptor a;
    a.entries = {entry(1, 5, "one")};
    HX::SecurityDescriptor b = a;
    b.entries[0].data = "other";
    EXPECT_EQ(a, b);
    // Unlike the identity bytes, a single differing word is enough to make two descriptors
    // unequal.
    b.entries[0].words[HXACE::Execute] = 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.group = "g";
    EXPECT_FALSE(a == b);
}

// Each row gives a SID and the expected name, kind and Unix id. Id 0 does not mean "not found":
// Local System maps to 0 as well, so a caller has to look at the name. Within S-1-5-21 the last
// number decides, with 500 and 513 matching and 1104 not. Letter case matters for some entries:
// s-1-5-2 is found, s-1-5-18 is not.
TEST(SecurityDescriptorTest, PredefinedSids)
{
    const struct {
        const char* sid;
        const char* name; // empty: no match
        bool isUser;
        quint32 unixId;
    } cases[] = {
        {"S-1-5-32-544", "Administrators", false, 80},
        {"S-1-5-18", "Local System", true, 0},
        {"S-1-1-0", "Everyone", false, 12},
        {"S-1-5-2", "Network", false, 20},
        {"s-1-5-2", "Network", false, 20},
        {"S-1-5-21-1-2-3-500", "Domain Administrator", true, 0},
        {"S-1-5-21-1-2-3-513", "Domain Users", false, 20},
        {"S-1-5-21-1-2-3-1104", "", false, 0},
        {"S-1-5-10", "Dialup", false, 20},
        {"S-1-5-32-546", "Batch", false, 20},
        {"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", "TrustedInstaller", false, 1},
        {"S-1-5-1000-7", "Other Organization", false, 62},
        {"S-1-3-0", "Creator Owner", false, 80},
        {"S-1-5-20", "Network Service", false, 1},
        {"s-1-5-18", "", false, 0},
        {"", "", false, 0},
    };
    for (const auto& c : cases) {
        const HX::sidPredefinedUnixLookup found = HX::predefinedSids(QString::fromLatin1(c.sid));
        EXPECT_EQ(found.name, QString::fromLatin1(c.name)) << c.sid;
        EXPECT_EQ(found.isUser, c.isUser) << c.sid;
        EXPECT_EQ(found.unixId, c.unixId) << c.sid;
    }
}

} // namespace
