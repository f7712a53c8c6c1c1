/*
 * Checks how an item's extended access list is captured as a security descriptor and how a
 * descriptor is written back as a list. The fakes hold the state: a test puts entries in
 * acl.lists, calls readSecurityDescriptor or applySecurityDescriptor, and looks at the descriptor,
 * the resulting list or the record of writes. Membership translates between ids and UUIDs or
 * security identifiers, and accounts decides which ids exist locally. Both calls are told whether
 * the item is a folder, so most paths here need not exist on disk; only the HXFileMetadata test
 * uses real items.
 */
#include "core/fileset/SecurityDescriptorAccess.h"
#include "core/fileset/HXFileMetadata.h"
#include "support/FakeAccountDatabase.h"
#include "support/FakeExtendedAccessList.h"
#include "support/FakeMembership.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

using HX::AccessListEntry;
using HX::IdentityKind;

// One letter stands for one identity: 16 equal bytes, the length of a UUID.
QByteArray uuid(char c) { return QByteArray(16, c); }

// The fakes are members, so each test starts with empty lists and the same few identities.
class SecurityDescriptorAccessTest : public ::testing::Test {
protected:
    SecurityDescriptorAccessTest()
    {
        accounts.addUser(QStringLiteral("jane"), 501, 20);
        accounts.addGroup(QStringLiteral("staff"), 20);
        accounts.addGroup(QStringLiteral("admin"), 80);
        membership.addIdentity(501, IdentityKind::User, uuid('j'));
        membership.addIdentity(0, IdentityKind::User, uuid('r'));
        membership.addIdentity(20, IdentityKind::Group, uuid('s'));
        membership.addIdentity(80, IdentityKind::Group, uuid('a'));
        // The id 80 is both a group and a user, with different UUIDs; a lookup that ignored the
        // kind could pick the wrong one.
        membership.addIdentity(80, IdentityKind::User, uuid('U'));
        // Known to the directory, but no such account here.
        membership.addIdentity(777, IdentityKind::User, uuid('g'));
    }

    hxtest::FakeAccountDatabase accounts;
    hxtest::FakeMembership membership;
    hxtest::FakeExtendedAccessList acl;
    const QString file = QStringLiteral("/data/file.txt");
    const QString folder = QStringLiteral("/data/folder");
};

TEST_F(SecurityDescriptorAccessTest, ItemWithoutExtendedListGivesTheEmptyDescriptor)
{
    // Owner 501 and group 20 both have identities, yet without a list they are not recorded
    // either: the descriptor is empty as a whole.
    EXPECT_TRUE(HX::readSecurityDescriptor(file, false, 501, 20).isEmpty());
}

TEST_F(SecurityDescriptorAccessTest, CapturedEntries)
{
    // Every permission value, on a file and on a folder.
    const quint32 all = 2 | 4 | 8 | 16 | 32 | 64 | 128 | 256 | 512 | 1024 | 2048 | 4096 | 8192;
    // Of the six entries four survive. The one without a qualifier keeps its place as a zero
    // entry, while the unknown UUID and the unknown tag are removed.
    const QList<AccessListEntry> entries{
        {AccessListEntry::Allow, uuid('j'), all, 0x20 | 0x40 | 0x80 | 0x100},
        {AccessListEntry::Deny, uuid('s'), 4, 0},
        {AccessListEntry::Allow, uuid('g'), 2, 0}, // no such user here
        {AccessListEntry::Allow, QByteArray(), 2, 0}, // no qualifier: an all-zero entry
        {AccessListEntry::Allow, uuid('?'), 2, 0}, // names nobody: dropped
        {7, uuid('j'), 2, 0},                      // a tag that is neither: dropped
    };
    // File and folder get the same entries, so a difference between the two results comes from the
    // folder argument alone.
    acl.lists.insert(file, entries);
    acl.lists.insert(folder, entries);

    const HX::SecurityDescriptor onFile = HX::readSecurityDescriptor(file, false, 501, 20);
    // No security identifiers have been added, so owner and group are kept as raw UUID bytes.
    EXPECT_EQ(onFile.ownerForm, HX::SecurityDescriptor::UuidBytes);
    EXPECT_EQ(onFile.owner, uuid('j'));
    EXPECT_EQ(onFile.group, uuid('s'));
    ASSERT_EQ(onFile.entries.size(), 4);

    const HXACE& jane = onFile.entries.at(0);
    EXPECT_EQ(jane.words[HXACE::Tag], 1u);
    EXPECT_EQ(jane.words[HXACE::UserId], 501u);
    EXPECT_EQ(jane.words[HXACE::IsUser], 1u);
    EXPECT_EQ(jane.words[HXACE::IsFile], 1u);
    EXPECT_EQ(jane.words[HXACE::FixedSize], 124u);
    EXPECT_EQ(jane.words[HXACE::DataLength], 16u);
    EXPECT_EQ(jane.data, uuid('j'));
    // Walks the permission words by number, so it relies on ReadData to ChangeOwner being
    // consecutive. All thirteen bits were set, and only DeleteChild is expected to be 0 on a file.
    for (int word = HXACE::ReadData; word <= HXACE::ChangeOwner; ++word)
        EXPECT_EQ(jane.words[word], word == HXACE::DeleteChild ? 0u : 1u) << word; // delete child is for folders
    for (int word = HXACE::FileInherit; word <= HXACE::LimitInherit; ++word)
        EXPECT_EQ(jane.words[word], 0u) << word; // flags are kept for folders only

    const HXACE& staff = onFile.entries.at(1);
    // Deny is stored as 2 and allow as 1.
    EXPECT_EQ(staff.words[HXACE::Tag], 2u);
    EXPECT_EQ(staff.words[HXACE::GroupId], 20u);
    EXPECT_EQ(staff.words[HXACE::IsUser], 0u);
    EXPECT_EQ(staff.words[HXACE::WriteData], 1u);

    const HXACE& ghost = onFile.entries.at(2);
    // The UUID is kept although no local account matches it. Both ids are 0 in that case, so they
    // must not be read as user 0 or group 0.
    EXPECT_EQ(ghost.data, uuid('g'));
    EXPECT_EQ(ghost.words[HXACE::UserId], 0u);
    EXPECT_EQ(ghost.words[HXACE::GroupId], 0u);
    EXPECT_EQ(ghost.words[HXACE::IsUser], 0u);

    EXPECT_EQ(onFile.entries.at(3), HXACE());

    const HX::SecurityDescriptor onFolder = HX::readSecurityDescriptor(folder, true, 501, 20);
    ASSERT_EQ(onFolder.entries.size(), 4);
    EXPECT_EQ(onFolder.entries.at(0).words[HXACE::DeleteChild], 1u);
    EXPECT_EQ(onFolder.entries.at(0).words[HXACE::IsFile], 0u);
    for (int word = HXACE::FileInherit; word <= HXACE::LimitInherit; ++word)
        EXPECT_EQ(onFolder.entries.at(0).words[word], 1u) << word;
    // The four inheritance flags say what is passed on to children; none of them marks this entry
    // as inherited.
    EXPECT_EQ(onFolder.entries.at(0).words[HXACE::Inherited], 0u);
}

TEST_F(SecurityDescriptorAccessTest, IdentitiesAsSecurityIdentifierText)
{
    membership.addSid(uuid('j'), {1, 5, {21, 1004336348, 1177238915, 682003330, 1001}});
    // The authority is a 48-bit number printed in decimal: 0x010203040506 is 1108152157446.
    // Without sub-authorities the text ends there.
    membership.addSid(uuid('s'), {1, 0x010203040506ull, {}});
    // Seventeen sub-authorities are too many to be turned into text. The result further down is
    // the text form with empty bytes, not a fall back to the UUID.
    HX::SecurityIdentifier tooLong{1, 5, {}};
    for (int i = 0; i < 17; ++i)
        tooLong.subAuthorities.append(uint32_t(i));
    membership.addSid(uuid('a'), tooLong);
    acl.lists.insert(file, {{AccessListEntry::Allow, uuid('j'), 2, 0}});

    const HX::SecurityDescriptor descriptor = HX::readSecurityDescriptor(file, false, 501, 20);
    EXPECT_EQ(descriptor.ownerForm, HX::SecurityDescriptor::SidText);
    EXPECT_EQ(descriptor.owner, "S-1-5-21-1004336348-1177238915-682003330-1001");
    EXPECT_EQ(descriptor.group, "S-1-1108152157446");
    EXPECT_EQ(descriptor.entries.at(0).data, descriptor.owner);
    // The length follows the text here, where the UUID form has 16.
    EXPECT_EQ(descriptor.entries.at(0).words[HXACE::DataLength], quint32(descriptor.owner.size()));

    const std::optional<HX::DescriptorIdentity> admin = HX::convertIDToByteArray(80, false);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->form, HX::SecurityDescriptor::SidText);
    EXPECT_TRUE(admin->bytes.isEmpty());
    // No result at all, which differs from the case above, where an identity is found but its
    // bytes are empty.
    EXPECT_FALSE(HX::convertIDToByteArray(4242, true)); // no UUID at all
}

TEST_F(SecurityDescriptorAccessTest, AppliedEntriesRoundTrip)
{
    const QList<AccessListEntry> original{
        {AccessListEntry::Allow, uuid('j'), 2 | 4 | 64 | 8192, 0x20 | 0x100},
        {AccessListEntry::Deny, uuid('s'), 16, 0},
    };
    acl.lists.insert(folder, original);
    const HX::SecurityDescriptor captured = HX::readSecurityDescriptor(folder, true, 501, 20);
    // Puts a different list in place first, so that the comparison cannot pass on entries left
    // over from the capture.
    acl.lists.insert(folder, {{AccessListEntry::Allow, uuid('a'), 2, 0}});

    ASSERT_TRUE(HX::applySecurityDescriptor(folder, true, captured));
    EXPECT_EQ(acl.lists.value(folder), original);

    // On a file the delete-child word and the inheritance words are not applied.
    ASSERT_TRUE(HX::applySecurityDescriptor(file, false, captured));
    // The captured permissions were 2, 4, 64 and 8192; the missing 64 is delete child, which
    // applies to folders only.
    EXPECT_EQ(acl.lists.value(file).at(0).permissions, 2u | 4u | 8192u);
    EXPECT_EQ(acl.lists.value(file).at(0).flags, 0u);
}

TEST_F(SecurityDescriptorAccessTest, NoEntriesLeavesAnEmptyList)
{
    acl.lists.insert(file, {{AccessListEntry::Allow, uuid('j'), 2, 0}});
    HX::SecurityDescriptor empty;
    ASSERT_TRUE(HX::applySecurityDescriptor(file, false, empty));
    // The list is there but empty. An item with no list at all would have no key in the fake, and
    // the table below tells the two apart.
    ASSERT_TRUE(acl.lists.contains(file));
    EXPECT_TRUE(acl.lists.value(file).isEmpty());
}

// An empty descriptor is written in one call; the present list is consulted only when that
// call fails, so that a refused clearing is still reported and followed by the list's own write.
TEST_F(SecurityDescriptorAccessTest, EmptyDescriptorOutcomes)
{
    const QList<AccessListEntry> before{{AccessListEntry::Allow, uuid('j'), 2, 0}};
    // Each write attempt takes the next value from writeErrors, and an attempt beyond the end
    // succeeds. {EACCES} therefore refuses the clearing and lets the second write through, giving
    // two writes. Refused attempts are counted too. An item that is gone, ENOENT, fails without
    // the removal message.
    const struct {
        const char* name;
        bool hadList;
        QList<int> writeErrors;
        bool result;
        bool removalLogged;
        std::optional<QList<AccessListEntry>> after;
        int writes;
    } rows[] = {
        {"item without a list", false, {}, true, false, QList<AccessListEntry>{}, 1},
        {"item with a list", true, {}, true, false, QList<AccessListEntry>{}, 1},
        {"clearing refused, the list written after", true, {EACCES}, true, true, QList<AccessListEntry>{}, 2},
        {"clearing and writing refused", true, {EACCES, EPERM}, false, true, before, 2},
        {"item gone while clearing", true, {ENOENT, ENOENT}, false, false, before, 2},
        {"no list, the write refused", false, {EPERM}, false, false, std::nullopt, 1},
    };
    int rowNumber = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so the lists and the record of writes are emptied; otherwise
        // the count of writes would add up over the rows.
        acl.lists.clear();
        acl.written.clear();
        if (row.hadList)
            acl.lists.insert(file, before);
        acl.writeErrors = row.writeErrors;
        // A separate log file for each row keeps a message from an earlier row from matching.
        hxtest::LogFile log(101, QStringLiteral("row%1.log").arg(++rowNumber));
        EXPECT_EQ(HX::applySecurityDescriptor(file, false, HX::SecurityDescriptor()), row.result);
        EXPECT_EQ(!log.containing(QStringLiteral("Error while removing acl on file %1").arg(file)).isEmpty(),
                  row.removalLogged);
        // The success message has to appear exactly when the call returns true.
        EXPECT_EQ(!log.containing(QStringLiteral("set acl on: %1").arg(file)).isEmpty(), row.result);
        EXPECT_EQ(acl.lists.contains(file) ? std::optional(acl.lists.value(file)) : std::nullopt, row.after);
        EXPECT_EQ(acl.written.size(), row.writes);
    }
}

TEST_F(SecurityDescriptorAccessTest, CapturedOnLinuxIsNeverApplied)
{
    const QList<AccessListEntry> before{{AccessListEntry::Allow, uuid('j'), 2, 0}};
    acl.lists.insert(file, before);
    HX::SecurityDescriptor descriptor;
    HXACE ace;
    ace.words[HXACE::Tag] = 1;
    ace.words[HXACE::IsUser] = 1;
    ace.words[HXACE::UserId] = 501;
    descriptor.entries = {ace, ace};
    // Only the second entry is marked, yet the whole descriptor is refused. The check comes before
    // any write, so the old list is not cleared either.
    descriptor.entries[1].words[HXACE::CapturedOnLinux] = 3;
    EXPECT_FALSE(HX::applySecurityDescriptor(file, false, descriptor));
    EXPECT_EQ(acl.lists.value(file), before);
    EXPECT_TRUE(acl.written.isEmpty());
}

TEST_F(SecurityDescriptorAccessTest, WellKnownIdentifiersMapToLocalAccounts)
{
    // Local identities are security identifiers (as with a directory that gives them).
    membership.addSid(uuid('j'), {1, 5, {18}});
    membership.addSid(uuid('s'), {1, 5, {32, 544}});
    HX::SecurityDescriptor descriptor;
    HXACE administrators;
    administrators.words[HXACE::Tag] = 1;
    // Group 20 is staff, but the identifier in data takes precedence over the id, so the entry
    // ends up with group 80.
    administrators.words[HXACE::GroupId] = 20;
    administrators.words[HXACE::ReadData] = 1;
    administrators.data = "S-1-5-32-544";
    HXACE system;
    system.words[HXACE::Tag] = 1;
    system.words[HXACE::IsUser] = 1;
    system.words[HXACE::UserId] = 501;
    system.data = "S-1-5-18";
    // Copies the first entry and changes only the identifier. With no match for that, the stored
    // group 20 decides.
    HXACE unknown = administrators;
    unknown.data = "S-1-5-21-9-9-9-1104";
    descriptor.entries = {administrators, system, unknown};

    ASSERT_TRUE(HX::applySecurityDescriptor(folder, true, descriptor));
    const QList<AccessListEntry> applied = acl.lists.value(folder);
    ASSERT_EQ(applied.size(), 3);
    EXPECT_EQ(applied.at(0).qualifier, uuid('a')); // group 80
    EXPECT_EQ(applied.at(1).qualifier, uuid('r')); // user 0
    EXPECT_EQ(applied.at(2).qualifier, uuid('s')); // no match: the entry's own group
}

TEST_F(SecurityDescriptorAccessTest, Failures)
{
    HXACE ace;
    ace.words[HXACE::Tag] = 1;
    ace.words[HXACE::IsUser] = 1;
    ace.words[HXACE::UserId] = 501;
    HX::SecurityDescriptor descriptor;
    descriptor.entries = {ace};

    // Removing the old list fails: logged, and the new one is written all the same.
    acl.lists.insert(file, {{AccessListEntry::Deny, uuid('j'), 2, 0}});
    // One error for the clearing; the write of the new list then succeeds. Both attempts are
    // recorded, hence the 2.
    acl.writeErrors = {EACCES};
    EXPECT_TRUE(HX::applySecurityDescriptor(file, false, descriptor));
    EXPECT_EQ(acl.written.size(), 2);

    // The write fails.
    acl.writeErrors = {0, EPERM};
    EXPECT_FALSE(HX::applySecurityDescriptor(file, false, descriptor));

    // An id without a UUID cannot be a qualifier.
    descriptor.entries[0].words[HXACE::UserId] = 4242;
    EXPECT_FALSE(HX::applySecurityDescriptor(file, false, descriptor));

    // A tag that is neither allow nor deny.
    descriptor.entries[0].words[HXACE::UserId] = 501;
    descriptor.entries[0].words[HXACE::Tag] = 9;
    EXPECT_FALSE(HX::applySecurityDescriptor(file, false, descriptor));
}

TEST_F(SecurityDescriptorAccessTest, MetadataReadsOnceAndKeepsWhatItWrote)
{
    // Real items, because HXFileMetadata finds out owner, group and folder state itself. The
    // access lists still come from the fake, under the same paths.
    const QString real = hxtest::tempPath(QStringLiteral("item.txt"));
    const QString realFolder = hxtest::tempPath(QStringLiteral("item"));
    QFile created(real);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    ASSERT_TRUE(QDir().mkpath(realFolder));
    acl.lists.insert(real, {{AccessListEntry::Allow, uuid('j'), 2, 0}});

    HXFileMetadata metadata(real);
    const HX::SecurityDescriptor first = metadata.getSecurityDescriptor();
    ASSERT_EQ(first.entries.size(), 1);
    // Kept: a change on disk is not seen by the same object.
    acl.lists.remove(real);
    EXPECT_EQ(metadata.getSecurityDescriptor().entries.size(), 1);
    // A new object reads again and sees that the list is gone.
    EXPECT_TRUE(HXFileMetadata(real).getSecurityDescriptor().isEmpty());

    // The bytes form applies what the descriptor says, to a folder as a folder.
    HXFileMetadata onFolder(realFolder);
    // The object has not read anything yet; it has to find out by itself that the path is a folder
    // before it applies the entries.
    ASSERT_TRUE(onFolder.setSecurityDescriptor(first.toByteArray()));
    ASSERT_EQ(acl.lists.value(realFolder).size(), 1);
    EXPECT_EQ(acl.lists.value(realFolder).at(0).qualifier, uuid('j'));
    EXPECT_EQ(onFolder.getSecurityDescriptor().entries.size(), 1);

    // A descriptor that cannot be written leaves the kept one as it was.
    HX::SecurityDescriptor bad = first;
    // The refused call must not replace the kept descriptor with this one, which is why the word
    // is checked for 0 afterwards.
    bad.entries[0].words[HXACE::CapturedOnLinux] = 1;
    EXPECT_FALSE(onFolder.setSecurityDescriptor(bad));
    EXPECT_EQ(onFolder.getSecurityDescriptor().entries.at(0).words[HXACE::CapturedOnLinux], 0u);
}

} // namespace
