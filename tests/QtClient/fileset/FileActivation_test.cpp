// A fileset file between its passive copy in the data root and its target path, as root in the
// test's own system root: activation with owner, mode, dates, flags and extended attributes,
// identical copies left in place, passive copies and deletion, links, and verification finding
// changed, missing and re-moded files.
#include "support/DataRoot.h"
#include "support/LogFile.h"
#include "support/TestRoot.h"

#include "QtClient/fileset/File.h"
#include "QtClient/settings/PathTool.h"

#include "core/fileset/HXFileMetadata.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/ExtendedAccessList.h"
#include "core/platform/FileAttributes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <limits>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using HX::File;

// Bits of the osFlags word that makeFile hands to File. ActivateThenPassiveThenDelete expects the
// first to surface as the immutable flag on the target and the second as a bit in its Finder
// information.
constexpr quint32 kLockedWord = 0x01000000;
constexpr quint32 kInvisibleWord = 0x80000000;

// Looks at the item itself, not at what a link points to. The result of lstat is dropped, so a
// missing path yields a zeroed struct whose uid and gid read as 0, the same as root's. Only the
// mode or inode tells a missing item from a root-owned one.
struct stat lstatOf(const QString& path)
{
    struct stat st {};
    st.st_mode = 0;
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A link counts as existing even when its target is gone, because lstat does not follow it.
bool exists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// An item that cannot be opened gives the marker text instead of an empty array, so a comparison
// with empty or expected content cannot pass by accident. Links are followed here, unlike in
// lstatOf.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first: for /a/b/c, sections 0 to -2 give /a/b. An existing file is
// truncated and rewritten, so it keeps its inode and mode. ASSERT_TRUE leaves only this helper
// when it fails; the calling test is marked failed but runs on.
void write(const QString& path, const QByteArray& data)
{
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The zlib checksum over the whole array, seeded with 0. makeFile stores it in the File so that
// the recorded checksum agrees with the bytes of the passive copy.
quint32 crcOf(const QByteArray& data)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Tests build a File with makeFile, which also puts its bytes at the passive path, and then drive
// the File's methods and look at the disk. googletest creates a new fixture object for each test,
// so the data root and the properties are not shared between tests.
class FileActivation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running. Without root the chown calls to
        // ids such as 12:34 would fail and the owner checks would mean nothing.
        if (::geteuid() != 0)
            GTEST_SKIP() << "owners can only be given as root";
    }
    // Maps a path as the fileset knows it to its place below the test's system root. A path that
    // already lies there must have the root cut off before it goes through makeFile, which applies
    // this mapping itself.
    static QString rooted(const QString& path) { return HX::systemPath(path); }
    static accessRecord access(quint32 uid, quint32 gid, quint32 mode)
    {
        accessRecord a;
        a.uid = uid;
        a.gid = gid;
        a.mode = mode;
        return a;
    }
    // A file of the fileset whose passive copy holds data.
    QSharedPointer<File> makeFile(quint32 id, const QString& path, const QByteArray& data, accessRecord record,
                                  quint32 flags = 0, quint32 osFlags = 0, bool writePassive = true)
    {
        // Size and checksum come from data, so the record describes those bytes even when
        // writePassive is false and nothing is on disk. The constructor receives only the last
        // path component as the name; the full location is set through targetPath below.
        auto file = QSharedPointer<File>::create(5000, id, 200, path.section(QLatin1Char('/'), -1), 0, 0, kCreated,
                                                 kModified, data.size(), 0, crcOf(data), 0, osFlags, record, flags,
                                                 QByteArray());
        file->targetPath = rooted(path);
        // The passive path depends on the id, not on the target path. Two files with the same id
        // in one test would overwrite each other's passive copy, which is why the loops below
        // count the id up.
        if (writePassive)
            write(passive(id), data);
        return file;
    }
    static QString passive(quint32 id) { return HX::PathTool::getPassivePathForFile(id); }

    // A multiple of 3600 (444444 hours), which the verification test relies on to place a date
    // just beyond an hour mark.
    static constexpr std::int64_t kCreated = 1599998400; // on the hour
    static constexpr std::int64_t kModified = 1650000000;
    hxtest::DataRoot m_dataRoot;
    PListDocument properties;
};

TEST_F(FileActivation, ActivateThenPassiveThenDelete)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Apps"))));
    // Owner 12:34 differs from the root account that runs the test, so a file that merely kept its
    // creator's ids would fail the checks.
    auto file = makeFile(7, QStringLiteral("/Apps/tool.conf"), "setting=1\n", access(12, 34, 0640), 0,
                         kLockedWord | kInvisibleWord);
    // The attribute is set on the passive copy, before activation. Finding it on the target shows
    // that activation carries extended attributes along with the data.
    ASSERT_EQ(::setxattr(QFile::encodeName(passive(7)).constData(), "user.test.tag", "blue", 4, 0), 0);

    ASSERT_EQ(file->activateFile(properties), 0);

    const QString target = rooted(QStringLiteral("/Apps/tool.conf"));
    EXPECT_FALSE(exists(passive(7)));
    EXPECT_EQ(readAll(target), QByteArray("setting=1\n"));
    const struct stat st = lstatOf(target);
    EXPECT_EQ(st.st_uid, 12u);
    EXPECT_EQ(st.st_gid, 34u);
    // The mask drops the file type bits and keeps the permissions together with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, kModified);
    const auto status = HX::fileAttributes().status(target);
    // Both the status and the birth time within it can be absent, so they are checked with ASSERT
    // before the dereference on the next line.
    ASSERT_TRUE(status && status->birthTime);
    EXPECT_EQ(*status->birthTime, kCreated);
    EXPECT_EQ(HX::fileAttributes().bsdFlags(target).value_or(0) & HX::kImmutableFlag, HX::kImmutableFlag);
    // Finder information begins with the four-byte type and creator codes, so byte 8 is the high
    // byte of the big-endian flags. Bit 0x40 there is 0x4000 of the flags, the invisible bit.
    EXPECT_EQ(uchar(HX::fileAttributes().finderInfo(target).at(8)) & 0x40, 0x40);
    // The four bytes are stored without a terminator; the zeroed buffer supplies it for the string
    // comparison.
    char tag[8] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(target).constData(), "user.test.tag", tag, sizeof tag), 4);
    EXPECT_STREQ(tag, "blue");

    // Passive again: the locked file moves back, data and all.
    ASSERT_EQ(file->makeFilePassive(), 0);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(readAll(passive(7)), QByteArray("setting=1\n"));

    // The same File object goes through a second activation from the copy that makeFilePassive
    // left. Deletion then has to succeed on a target that carries the locked flag.
    ASSERT_EQ(file->activateFile(properties), 0);
    ASSERT_EQ(file->deleteActiveFile(), 0);
    EXPECT_FALSE(exists(target));
    // Nothing is left to delete, which is reported as -1 and not as success.
    EXPECT_EQ(file->deleteActiveFile(), -1);
}

// A passive copy moved back carries what the active file had; activating it again leaves the
// codes and the empty access list of the fileset, whatever was there before.
TEST_F(FileActivation, ReactivationLeavesTheFilesetsCodesAndAccessList)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Apps"))));
    constexpr quint32 kText = 0x54455854;
    constexpr quint32 kTtxt = 0x74747874;
    constexpr quint32 kAppl = 0x4150504C;
    // The before columns shape the first activation, whose result becomes the passive copy. The
    // after columns are what the File asks for in the second activation, and also what must be
    // found on disk then.
    const struct {
        const char* name;
        quint32 typeBefore, creatorBefore;
        bool listBefore;
        quint32 typeAfter, creatorAfter;
    } rows[] = {
        {"nothing before, nothing wanted", 0, 0, false, 0, 0},
        {"codes and a list before, none wanted", kText, kTtxt, true, 0, 0},
        {"codes before, others wanted", kText, kTtxt, false, kAppl, 0},
        {"nothing before, codes wanted", 0, 0, false, kText, kTtxt},
    };
    quint32 id = 100;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto file = makeFile(id, QStringLiteral("/Apps/coded") + QString::number(id), "payload", access(0, 0, 0644),
                             0, kInvisibleWord);
        file->typeCode = row.typeBefore;
        file->creatorCode = row.creatorBefore;
        ASSERT_EQ(file->activateFile(properties), 0);
        const QString target = file->targetPath;
        if (row.listBefore) {
            // The list goes onto the active file, so it reaches the second activation only by way
            // of makeFilePassive.
            ASSERT_EQ(HX::extendedAccessList().write(target, {{HX::AccessListEntry::Deny, QByteArray(16, 'j'), 2, 0}}),
                      0);
        }
        ASSERT_EQ(file->makeFilePassive(), 0);

        // Changing the File between the two activations makes its codes disagree with those the
        // passive copy carries. In the second row TEXT and ttxt codes are on the copy while 0 and
        // 0 are wanted, so leftovers would show.
        file->typeCode = row.typeAfter;
        file->creatorCode = row.creatorAfter;
        ASSERT_EQ(file->activateFile(properties), 0);
        HXFileMetadata metadata(target);
        metadata.readBasicData();
        metadata.readExtendedData();
        EXPECT_EQ(metadata.typeCode, row.typeAfter);
        EXPECT_EQ(metadata.creatorCode, row.creatorAfter);
        EXPECT_EQ(metadata.flags, HXFileMetadata::kInvisible) << "the Finder flags stay";
        const auto list = HX::extendedAccessList().read(target);
        // A present but empty list and no list at all are different results: the first check
        // demands that a list was written, the second that the Deny entry is gone.
        ASSERT_TRUE(list.has_value()) << "an empty list is written";
        EXPECT_TRUE(list->isEmpty());
        ++id;
    }

    // Without codes or Finder flags the file keeps no Finder information of its own, and reads
    // as zeros.
    auto plain = makeFile(id, QStringLiteral("/Apps/plain"), "payload", access(0, 0, 0644));
    ASSERT_EQ(plain->activateFile(properties), 0);
    // The reader returns a block of zeros here, so this check alone could not tell a missing
    // attribute from one written as zeros. The raw query below settles it: with a null buffer and
    // size 0, getxattr returns the length if the attribute exists and -1 if not.
    EXPECT_EQ(HX::fileAttributes().finderInfo(plain->targetPath), QByteArray(HX::kFinderInfoSize, '\0'));
    EXPECT_LT(::getxattr(QFile::encodeName(plain->targetPath).constData(), "user.com.apple.FinderInfo", nullptr, 0), 0);
}

// Owner and mode end as the record says whatever the passive copy had; one that had them
// already is left as it is, set-id bits included.
TEST_F(FileActivation, OwnerAndModeFromAnyStartingPoint)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Apps"))));
    // The three before values are forced onto the passive copy; record is what the target must
    // show after activation.
    const struct {
        const char* name;
        quint32 uidBefore, gidBefore, modeBefore;
        accessRecord record;
    } rows[] = {
        {"already right", 0, 0, 0644, access(0, 0, 0644)},
        {"owner right, mode not", 0, 0, 0600, access(0, 0, 0644)},
        {"mode right, owner not", 7, 8, 0644, access(0, 0, 0644)},
        {"group alone differs", 12, 8, 0640, access(12, 34, 0640)},
        {"set-id bits already there", 0, 0, 06755, access(0, 0, 06755)},
        {"set-id bits asked for", 0, 0, 0755, access(0, 0, 04755)},
        {"set-id bits to go", 0, 0, 04755, access(0, 0, 0755)},
    };
    quint32 id = 200;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto file = makeFile(id, QStringLiteral("/Apps/owned") + QString::number(id), "data", row.record);
        const QByteArray passivePath = QFile::encodeName(passive(id));
        // The owner is changed before the mode because Linux clears set-id bits on chown, even for
        // root. In the other order the 06755 and 04755 rows would not start from the mode they
        // name.
        ASSERT_EQ(::chown(passivePath.constData(), row.uidBefore, row.gidBefore), 0);
        ASSERT_EQ(::chmod(passivePath.constData(), row.modeBefore), 0);
        // Each row logs to a file of its own name, so the counts of 1 below cover this row's
        // activation alone.
        hxtest::LogFile log(101, QStringLiteral("owned%1.log").arg(id));
        ASSERT_EQ(file->activateFile(properties), 0);
        const struct stat st = lstatOf(file->targetPath);
        EXPECT_EQ(st.st_uid, row.record.uid);
        EXPECT_EQ(st.st_gid, row.record.gid);
        EXPECT_EQ(st.st_mode & 07777, row.record.mode);
        // One line is expected in every row, including those whose owner was right from the start:
        // the log states the result, not whether a change was needed.
        EXPECT_EQ(log.containing(QStringLiteral("set ownership: %1:%2 on %3")
                                     .arg(row.record.uid)
                                     .arg(row.record.gid)
                                     .arg(file->targetPath))
                      .size(),
                  1);
        // The mode is logged in octal without a leading zero, so 0644 appears as 644 and 06755 as
        // 6755.
        EXPECT_EQ(log.containing(QStringLiteral("set mode: %1 on %2")
                                     .arg(QString::number(row.record.mode, 8), file->targetPath))
                      .size(),
                  1);
        ++id;
    }
}

// Owner and mode reach the item itself only: never a link's target, never through a link
// planted in a home folder.
TEST_F(FileActivation, OwnerAndModeNeverGoThroughALink)
{
    // Two traps are laid: a link as the last path component, pointing at a 0600 file, and a
    // Library link inside a home folder that leads to another 0600 file. Following either one
    // would give those files mode 0777 or owner 12:34.
    const QString real = rooted(QStringLiteral("/Apps/real"));
    write(real, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
    const QString link = rooted(QStringLiteral("/Apps/link"));
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/secret"))));
    const QString secret = rooted(QStringLiteral("/secret/x"));
    write(secret, "x");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Users/mallory"))));
    ASSERT_EQ(::symlink(QFile::encodeName(rooted(QStringLiteral("/secret"))).constData(),
                        QFile::encodeName(rooted(QStringLiteral("/Users/mallory/Library"))).constData()),
              0);

    hxtest::LogFile log;
    // The result is true when the mode could not be set; the failure also counts towards the log
    // lines checked below.
    EXPECT_TRUE(File::setMode(link, 0777)) << "a link's mode cannot be set";
    File::setOwnershipThenMode(link, 12, 34, 0777);
    EXPECT_EQ(lstatOf(link).st_uid, 12u) << "the link itself takes the owner";
    File::setOwnershipThenMode(rooted(QStringLiteral("/Users/mallory/Library/x")), 12, 34, 0777);
    // A status that says all is set already does not spare the walk below the users root.
    HX::FileStatus looksRight;
    looksRight.mode = S_IFREG | 0777;
    looksRight.uid = 12;
    looksRight.gid = 34;
    File::setOwnershipThenMode(rooted(QStringLiteral("/Users/mallory/Library/x")), 12, 34, 0777, &looksRight);
    EXPECT_EQ(log.containing(QStringLiteral("failed setting ownership: 12:34 on %1").arg(
                                 rooted(QStringLiteral("/Users/mallory/Library/x"))))
                  .size(),
              2);
    // One line for each of the four calls above: setMode on the link, setOwnershipThenMode on the
    // link, and the two calls below the linked Library folder. The mode is therefore attempted,
    // and its failure logged, even after the owner could not be set.
    EXPECT_EQ(log.containing(QStringLiteral("failed setting mode: 777")).size(), 4);

    for (const QString& kept : {real, secret}) {
        SCOPED_TRACE(kept.toStdString());
        EXPECT_EQ(lstatOf(kept).st_mode & 07777, 0600u);
        EXPECT_EQ(lstatOf(kept).st_uid, 0u);
    }
}

TEST_F(FileActivation, MissingPassiveCopyOrFolderInTheWayFails)
{
    hxtest::LogFile log;
    // The last argument leaves the passive copy unwritten, so the File has a size and checksum but
    // nothing to move.
    auto missing = makeFile(8, QStringLiteral("/Apps/a"), "x", access(0, 0, 0644), 0, 0, false);
    EXPECT_EQ(missing->activateFile(properties), -1);
    EXPECT_EQ(log.containing(QStringLiteral("File to be activated not found, File ID: 8")).size(), 1);

    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Apps/b"))));
    auto blocked = makeFile(9, QStringLiteral("/Apps/b"), "x", access(0, 0, 0644));
    EXPECT_EQ(blocked->activateFile(properties), -1);
    // A refused activation must lose nothing: the passive copy remains for a later attempt, and
    // the folder at the target is still there.
    EXPECT_TRUE(exists(passive(9)));
    EXPECT_TRUE(lstatOf(rooted(QStringLiteral("/Apps/b"))).st_mode & S_IFDIR);
}

TEST_F(FileActivation, IdenticalActiveCopyStaysInPlace)
{
    // The target starts with mode 0600 while the record asks for 0640, so the final mode shows
    // whether the attributes were applied to the copy left in place.
    const struct {
        const char* name;
        quint32 flags;
        quint32 expectedMode;
    } rows[] = {
        {"always: attributes applied again", 0x00, 0640},
        {"only if older: attributes kept", 0x10, 0600},
        {"never: attributes kept", 0x20, 0600},
    };
    quint32 id = 20;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString target = rooted(QStringLiteral("/Apps/same") + QString::number(id));
        write(target, "same bytes");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
        // Created long before the fileset's file: only identical data keeps it.
        HX::fileAttributes().setBirthTime(target, kCreated - 10 * 86400);
        // An unchanged inode proves that the target was not replaced. Comparing content could not
        // show this, since both copies hold the same bytes.
        const ino_t inode = lstatOf(target).st_ino;
        // Cutting off the cleaned system root leaves a path with its leading slash, which makeFile
        // then maps back to the same target.
        auto file = makeFile(id, target.mid(QDir::cleanPath(HX::systemRoot()).size()), "same bytes",
                             access(0, 0, 0640), row.flags);
        ASSERT_EQ(file->activateFile(properties), 0);
        // The passive copy is used up even though it was not moved into place.
        EXPECT_FALSE(exists(passive(id)));
        EXPECT_EQ(lstatOf(target).st_ino, inode);
        EXPECT_EQ(lstatOf(target).st_mode & 07777, row.expectedMode);
        EXPECT_FALSE(file->recentSuccess);
        ++id;
    }

    // Different bytes of the same size replace the target.
    const QString target = rooted(QStringLiteral("/Apps/changed"));
    // Both texts are ten bytes long, so size alone cannot tell them apart and the content has to
    // decide.
    write(target, "old bytes!");
    auto file = makeFile(30, QStringLiteral("/Apps/changed"), "new bytes!", access(0, 0, 0644));
    ASSERT_EQ(file->activateFile(properties), 0);
    EXPECT_EQ(readAll(target), QByteArray("new bytes!"));
}

TEST_F(FileActivation, OwnerAndModeDefaults)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Users/alice/Library"))));
    // Only the Library folder is given to 501:20; the home folder around it still belongs to root.
    // The notes row, whose record says 0:0, expects 501:20, so the owner has to come from Library.
    ASSERT_EQ(::chown(QFile::encodeName(rooted(QStringLiteral("/Users/alice/Library"))).constData(), 501, 20), 0);
    const QString installers = HX::PathTool::getInstallersFolder().mid(QDir::cleanPath(HX::systemRoot()).size());
    // mode is what the target must have on disk, storedMode what the File's own record must hold
    // afterwards. For /Opt/readme the 0775 default reaches only the disk and the record stays 0,
    // whereas in the installers folder it is also written back to the record. There the owner
    // becomes 0:0 whatever the record says, and a mode that was given, such as 0700, is kept.
    const struct {
        QString path;
        accessRecord record;
        quint32 uid, gid, mode, storedMode;
    } rows[] = {
        // Root-owned files in a home folder without a mode are not left writable by all.
        {QStringLiteral("/Users/Shared/readme"), access(0, 0, 0), 0, 0, 0644, 0},
        {QStringLiteral("/Opt/readme"), access(0, 0, 0), 0, 0, 0775, 0},
        {QStringLiteral("/Users/alice/notes"), access(0, 0, 0600), 501, 20, 0600, 0600},
        {installers + QStringLiteral("/pkg"), access(44, 55, 0), 0, 0, 0775, 0775},
        {installers + QStringLiteral("/pkg2"), access(44, 55, 0700), 0, 0, 0700, 0700},
    };
    quint32 id = 40;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        auto file = makeFile(id++, row.path, "data", row.record);
        ASSERT_TRUE(QDir().mkpath(file->targetPath.section(QLatin1Char('/'), 0, -2)));
        ASSERT_EQ(file->activateFile(properties), 0);
        const struct stat st = lstatOf(file->targetPath);
        EXPECT_EQ(st.st_uid, row.uid);
        EXPECT_EQ(st.st_gid, row.gid);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        EXPECT_EQ(file->access.mode, row.storedMode);
    }
}

TEST_F(FileActivation, SymbolicLinkPassiveAndBack)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Apps"))));
    const QString linkPath = rooted(QStringLiteral("/Apps/current"));
    // The passive copy holds the target as UTF-16 big-endian text after a byte-order mark.
    QByteArray stored("\xFE\xFF", 2);
    const QString wanted = QStringLiteral("Tool \u00e9/bin");
    for (const QChar c : wanted) {
        stored.append(char(c.unicode() >> 8));
        stored.append(char(c.unicode() & 0xFF));
    }
    auto link = makeFile(60, QStringLiteral("/Apps/current"), stored, access(0, 0, 0), 0, File::kSymLinkOSFlag);
    // A regular file in the way is replaced.
    write(linkPath, "in the way");

    ASSERT_EQ(link->activateFile(properties), 0);
    EXPECT_TRUE(S_ISLNK(lstatOf(linkPath).st_mode));
    // Qt returns the link target as an absolute path, so only its last two components are compared
    // with the relative text that was stored.
    EXPECT_EQ(QFile::symLinkTarget(linkPath).section(QLatin1Char('/'), -2), wanted);
    EXPECT_FALSE(exists(passive(60)));

    ASSERT_EQ(link->makeFilePassive(), 0);
    EXPECT_FALSE(exists(linkPath));
    const QByteArray passiveBytes = readAll(passive(60));
    // makeFilePassive writes the text without the byte-order mark, so activation has to accept
    // both forms. The first activation read the copy with the mark, the next one reads it without.
    EXPECT_EQ(passiveBytes, stored.mid(2));

    ASSERT_EQ(link->activateFile(properties), 0);
    // Unlike the Qt call above, this gives the target as stored in the link, so the whole relative
    // text can be compared.
    HXFileMetadata again(linkPath);
    again.readSymLinkTarget();
    EXPECT_EQ(again.resolveSymLinkTarget(), wanted);

    // A link already right is left untouched.
    hxtest::LogFile log;
    link->activateSymLink(wanted);
    EXPECT_EQ(log.containing(QStringLiteral("already exists an has the correct target")).size(), 1);
}

TEST_F(FileActivation, HardLinkAndPassiveCopyThatExists)
{
    const QString target = rooted(QStringLiteral("/Apps/big"));
    write(target, "active data");
    auto file = makeFile(70, QStringLiteral("/Apps/big"), "stale passive", access(0, 0, 0644));
    // makeFile has already put other bytes at the passive path. They must give way to the link:
    // afterwards both paths name the same inode.
    ASSERT_TRUE(file->makeHardLink());
    EXPECT_EQ(lstatOf(passive(70)).st_ino, lstatOf(target).st_ino);
    EXPECT_EQ(readAll(passive(70)), QByteArray("active data"));

    // With a passive copy in place, making passive only removes the active file.
    write(passive(71), "kept passive");
    // The passive copy was written by hand just above; letting makeFile write one would replace
    // its text with x.
    auto second = makeFile(71, QStringLiteral("/Apps/second"), "x", access(0, 0, 0644), 0, 0, false);
    write(second->targetPath, "active");
    ASSERT_EQ(second->makeFilePassive(), 0);
    EXPECT_FALSE(exists(second->targetPath));
    EXPECT_EQ(readAll(passive(71)), QByteArray("kept passive"));
    EXPECT_TRUE(second->deletePassiveFile());
    EXPECT_FALSE(second->deletePassiveFile());
}

TEST_F(FileActivation, CopyPathToPathKeepsAttributesAndRefusesFolders)
{
    const QString source = rooted(QStringLiteral("/src"));
    write(source, "payload");
    ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0751), 0);
    ASSERT_TRUE(File::setCreationAndModificationDates(source, kCreated, kModified));
    const QString destination = rooted(QStringLiteral("/dst"));
    write(destination, "old");
    // The last argument permits overwriting. Without it an existing destination makes the copy
    // fail.
    EXPECT_FALSE(File::copyPathToPath(source, destination, false));
    ASSERT_TRUE(File::copyPathToPath(source, destination, true));
    EXPECT_EQ(readAll(destination), QByteArray("payload"));
    EXPECT_EQ(lstatOf(destination).st_mode & 07777, 0751u);
    EXPECT_EQ(lstatOf(destination).st_mtim.tv_sec, kModified);
    EXPECT_EQ(HX::fileAttributes().status(destination)->birthTime.value_or(0), kCreated);

    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/folder"))));
    // Permission to overwrite covers files only; a folder is refused and must still be there
    // afterwards.
    EXPECT_FALSE(File::copyPathToPath(source, rooted(QStringLiteral("/folder")), true));
    EXPECT_TRUE(QFileInfo(rooted(QStringLiteral("/folder"))).isDir());
}

TEST_F(FileActivation, DateToleranceIsUnderOneDay)
{
    // The extreme values guard the arithmetic: kMax minus kMin does not fit in a signed 64-bit
    // integer, and adding a day to a value near kMax would overflow as well. The last row still
    // expects a match for a true distance of 86399.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t a, b;
        bool same;
    } rows[] = {
        {0, 86399, true},
        {0, 86400, false},
        {86400, 0, false},
        // Counted in seconds, not in hours of the clock: these lie 24 hour marks apart.
        {3599, 3600 * 24 + 3598, true},
        {3599, 3600 * 24, true},
        {3600 * 24, 3599, true},
        {3599, 3600 * 24 + 3599, false},
        {-1, 86398, true},
        {-86400, 0, false},
        {kMin, kMax, false},
        {kMax, kMin, false},
        {kMax - 86399, kMax, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(File::sameEnoughDateTime(row.a, row.b), row.same) << row.a << " " << row.b;
}

TEST_F(FileActivation, VerificationFindsChangedMissingAndRemodedFiles)
{
    ASSERT_TRUE(QDir().mkpath(rooted(QStringLiteral("/Apps"))));
    auto file = makeFile(80, QStringLiteral("/Apps/checked"), "twelve bytes", access(3, 4, 0640));
    ASSERT_EQ(file->activateFile(properties), 0);
    // verifyFile returns true when it found a problem, so false means the file passed.
    EXPECT_FALSE(file->verifyFile());

    // Re-moded and re-owned: repaired in place, not reported.
    ASSERT_EQ(::chmod(QFile::encodeName(file->targetPath).constData(), 0666), 0);
    ASSERT_EQ(::chown(QFile::encodeName(file->targetPath).constData(), 501, 20), 0);
    hxtest::LogFile log;
    EXPECT_FALSE(file->verifyFile());
    EXPECT_EQ(log.containing(QStringLiteral("consider setting the ownership on this file to root:admin")).size(), 1);
    EXPECT_EQ(lstatOf(file->targetPath).st_mode & 07777, 0640u);
    EXPECT_EQ(lstatOf(file->targetPath).st_uid, 3u);

    // Dates a day off fail; just under a day passes, also across 24 hour marks of the clock.
    ASSERT_TRUE(File::setCreationAndModificationDates(file->targetPath, kCreated + 86399, kModified));
    EXPECT_FALSE(file->verifyFile());
    // 82801 seconds are 23 hours and one second. As kCreated lies on the hour, this date falls
    // into the 24th clock hour before it, yet is less than 86400 seconds away and must pass.
    ASSERT_TRUE(File::setCreationAndModificationDates(file->targetPath, kCreated - 82801, kModified));
    EXPECT_FALSE(file->verifyFile());
    ASSERT_TRUE(File::setCreationAndModificationDates(file->targetPath, kCreated + 86400, kModified));
    EXPECT_TRUE(file->verifyFile());
    // The dates are put back so that the failure expected next stems from the size and not from
    // the day-old difference.
    ASSERT_TRUE(File::setCreationAndModificationDates(file->targetPath, kCreated, kModified));

    // A changed size is reported with the size line.
    write(file->targetPath, "now thirteen!");
    // Rewriting the file moved its modification time, so the dates are restored to leave the size,
    // 13 instead of 12, as the difference to be found.
    ASSERT_TRUE(File::setCreationAndModificationDates(file->targetPath, kCreated, kModified));
    EXPECT_TRUE(file->verifyFile());
    EXPECT_EQ(log.containing(QStringLiteral("has different data size (actual value: 13, value in fileset: 12)")).size(),
              1);

    // Missing.
    ASSERT_TRUE(QFile::remove(file->targetPath));
    EXPECT_TRUE(file->verifyFile());
    EXPECT_EQ(log.containing(QStringLiteral("was not found on disk")).size(), 1);
}

TEST_F(FileActivation, VerificationSettings)
{
    const QString target = rooted(QStringLiteral("/Apps/v"));
    write(target, "abc");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    // The two methods called below return true when all is well, the reverse of verifyFile. The
    // target has 3 bytes and mode 0600 while the File records 99 and 0644, so true can only mean
    // that the check was left out.
    const struct {
        quint32 flags;
        bool sizesAndDates;
        bool permissions;
    } rows[] = {
        {0, false, false}, // everything checked: the size is wrong, the mode too
        {1, true, true},   // presence only
        {2, true, true},   // nothing
        {3, true, false},  // presence and permissions
    };
    for (const auto& row : rows) {
        File file(5000, 90, 200, QStringLiteral("v"), 0, 0, kCreated, kModified, 99, 0, 0, 0, 0,
                  access(0, 0, 0644), row.flags, QByteArray());
        file.targetPath = target;
        EXPECT_EQ(file.verifyFileSizesAndCreationModification(target), row.sizesAndDates) << row.flags;
        EXPECT_EQ(file.verifyPermissions(target, false), row.permissions) << row.flags;
    }
    // The owner of a user's copy is not compared.
    File copy(5000, 91, 200, QStringLiteral("v"), 0, 0, 0, 0, 3, 0, 0, 0, 0, access(501, 20, 0600), 0, QByteArray());
    EXPECT_TRUE(copy.verifyPermissions(target, true));
    EXPECT_FALSE(copy.verifyPermissions(target, false));
}

TEST_F(FileActivation, OverwriteIfOlderComparesCreationDates)
{
    const QString target = rooted(QStringLiteral("/Apps/older"));
    write(target, "local edit");
    // The texts differ in content and length, yet with flag 0x10 the answer follows the creation
    // dates. Equal dates keep the active file, and one second older is enough to have it replaced;
    // the one-day tolerance of sameEnoughDateTime does not apply.
    auto file = makeFile(95, QStringLiteral("/Apps/older"), "fileset!", access(0, 0, 0644), 0x10);
    HX::fileAttributes().setBirthTime(target, kCreated);
    EXPECT_TRUE(file->activeFileDataMatchesExactly());
    EXPECT_TRUE(file->fileShouldBeIgnoredForDeployment());
    HX::fileAttributes().setBirthTime(target, kCreated - 1);
    EXPECT_FALSE(file->activeFileDataMatchesExactly());
    EXPECT_FALSE(file->fileShouldBeIgnoredForDeployment());
    // A symbolic link never matches.
    File link(5000, 96, 200, QStringLiteral("l"), 0, 0, 0, 0, 0, 0, 0, 0, File::kSymLinkOSFlag, {}, 0x20, {});
    link.targetPath = target;
    EXPECT_FALSE(link.activeFileDataMatchesExactly());
}

} // namespace
