// Zip archives made by bsdtar, some with entries that try to land outside the destination.
#include "core/installers/ZipArchiver.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// One entry for makeZip. The link flag comes last and defaults to false, so plain files can be
// listed with just a name and a text.
struct Member {
    QString stored;  // the name in the archive
    QString content; // file text; for a link, its target text
    bool link = false;
};

// Builds the archive with bsdtar from a scratch folder, renaming each member to its stored name.
QString makeZip(const QString& name, const QList<Member>& members)
{
    // The scratch folder takes its name from the archive, so archives made within one test need
    // different names, or their members would mix.
    const QString source = hxtest::tempPath(name + QStringLiteral(".src"));
    EXPECT_TRUE(QDir().mkpath(source));
    // Without -P, bsdtar strips the leading slash from absolute names, and the "absolute" case
    // would not be stored as written. With -C the members can be named relative to the scratch
    // folder.
    QStringList arguments{QStringLiteral("--format"), QStringLiteral("zip"), QStringLiteral("-P"), QStringLiteral("-cf"),
                          hxtest::tempPath(name), QStringLiteral("-C"), source};
    QStringList files;
    for (int i = 0; i < members.size(); ++i) {
        // Members lie on disk under plain names such as m0 and m1, because a stored name like
        // ../evil.txt would itself leave the scratch folder.
        const QString local = QStringLiteral("m%1").arg(i);
        const QString path = source + QLatin1Char('/') + local;
        if (members.at(i).link) {
            EXPECT_TRUE(QFile::link(members.at(i).content, path));
        } else {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(members.at(i).content.toUtf8());
        }
        // Adds one renaming rule per member, for example |^m1$|../evil.txt|. The anchors keep the
        // rule for m1 from also matching m10, and the bar is the separator because stored names
        // contain slashes. A stored name must therefore not contain a bar.
        arguments << QStringLiteral("-s") << QStringLiteral("|^%1$|%2|").arg(local, members.at(i).stored);
        files << local;
    }
    QByteArray err;
    // The options go before the file names, and the files keep the order of the list. Tests rely
    // on that order to know what was unpacked before a bad entry. EXPECT is used because ASSERT
    // cannot leave a function that returns a value.
    EXPECT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"), arguments + files, nullptr, &err), 0) << err.toStdString();
    return hxtest::tempPath(name);
}

// Every path below root, relative to it.
QStringList treeOf(const QString& root)
{
    QStringList paths;
    // Hidden and System bring in dot files and broken links, so a stray entry of either kind is
    // not overlooked.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so the paths are sorted to compare with fixed lists.
    paths.sort();
    return paths;
}

TEST(ZipArchiverPeerTest, EscapingEntriesAreRefusedAndNothingLandsOutside)
{
    const QString outside = hxtest::tempPath(QStringLiteral("jail"));
    const QString absolute = outside + QStringLiteral("/abs.txt");
    // The second name goes one folder down and two up, so it ends one level above the destination
    // although it starts inside. The last one resolves to the destination itself, which is refused
    // as well.
    const struct {
        const char* label;
        QString stored;
    } cases[] = {
        {"parent", QStringLiteral("../evil.txt")},
        {"parent inside", QStringLiteral("a/../../evil.txt")},
        {"absolute", absolute},
        {"the destination itself", QStringLiteral("./")},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Inside jail/ so that an escape one level up still lands somewhere we can look.
        const QString destination = outside + QStringLiteral("/d%1/target").arg(n);
        ASSERT_TRUE(QDir().mkpath(destination));
        // The bad entry stands between two good ones to show where unpacking stops. What came
        // before it stays on disk, and what follows is not reached.
        const QString zip = makeZip(QStringLiteral("e%1.zip").arg(n++), {{QStringLiteral("good.txt"), QStringLiteral("g")},
                                                                       {c.stored, QStringLiteral("evil")},
                                                                       {QStringLiteral("after.txt"), QStringLiteral("a")}});
        QString error;
        EXPECT_FALSE(ZipArchiver::unpackZip(zip, destination, false, &error)) << c.label;
        // The message quotes the entry's name as stored, not its resolved path.
        EXPECT_EQ(error, QStringLiteral("Refusing to extract %1 outside of %2").arg(c.stored, destination)) << c.label;
        EXPECT_EQ(treeOf(destination), QStringList{QStringLiteral("good.txt")}) << c.label;
        // Lists the folder above the destination, where ../evil.txt would have landed.
        EXPECT_EQ(treeOf(QFileInfo(destination).path()), (QStringList{QStringLiteral("target"), QStringLiteral("target/good.txt")}))
            << c.label;
    }
    EXPECT_FALSE(QFileInfo::exists(absolute));
}

// The resolved path decides, not the mere presence of dots: a/../b.txt resolves to b.txt inside
// the destination. The destination folder does not exist beforehand, so unpacking has to create
// it.
TEST(ZipArchiverPeerTest, DotDotThatStaysInsideIsExtractedInPlace)
{
    const QString destination = hxtest::tempPath(QStringLiteral("dest"));
    const QString zip = makeZip(QStringLiteral("in.zip"), {{QStringLiteral("a/../b.txt"), QStringLiteral("b")}});
    QString error;
    ASSERT_TRUE(ZipArchiver::unpackZip(zip, destination, false, &error)) << error.toStdString();
    EXPECT_EQ(hxtest::fileContents(destination + QStringLiteral("/b.txt")), "b");
}

TEST(ZipArchiverPeerTest, DestinationIsCleanedForTheContainmentTest)
{
    const QString clean = hxtest::tempPath(QStringLiteral("clean"));
    // The first entry must be accepted and the second refused. If the destination were compared as
    // spelled, with an extra slash or dot, the good entry could fail to match its own folder.
    const QString zip = makeZip(QStringLiteral("c.zip"), {{QStringLiteral("x/y.txt"), QStringLiteral("y")},
                                                          {QStringLiteral("../z.txt"), QStringLiteral("z")}});
    // Four spellings of the same folder. The error must name the cleaned form for each of them.
    const QString spellings[] = {clean, clean + QStringLiteral("/"), clean.left(clean.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("//clean"),
                                 clean + QStringLiteral("/./")};
    for (const QString& spelling : spellings) {
        QString error;
        EXPECT_FALSE(ZipArchiver::unpackZip(zip, spelling, false, &error));
        EXPECT_EQ(error, QStringLiteral("Refusing to extract ../z.txt outside of %1").arg(clean)) << spelling.toStdString();
        // From the second spelling on, y.txt is already there from the round before, so unpacking
        // over an existing file has to work too.
        EXPECT_EQ(hxtest::fileContents(clean + QStringLiteral("/x/y.txt")), "y");
    }
    EXPECT_FALSE(QFileInfo::exists(hxtest::tempPath(QStringLiteral("z.txt"))));
}

TEST(ZipArchiverPeerTest, SymbolicLinks)
{
    // A target is allowed if it leads down from the link's folder. The last row is refused
    // although it resolves inside on paper: sub could itself be a link, and ".." would then lead
    // somewhere else on disk.
    const struct {
        const char* label;
        const char* linkText;
        bool extracted;
    } cases[] = {
        {"beside it", "real.txt", true},
        {"into a sub-folder", "sub/inner.txt", true},
        {"up and out", "../../etc", false},
        {"absolute", "/etc", false},
        {"up but lexically inside", "sub/../real.txt", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString destination = hxtest::tempPath(QStringLiteral("links%1/target").arg(n));
        const QString zip = makeZip(QStringLiteral("l%1.zip").arg(n++),
                                    {{QStringLiteral("real.txt"), QStringLiteral("r")},
                                     {QStringLiteral("sub/inner.txt"), QStringLiteral("i")},
                                     {QStringLiteral("link"), QString::fromLatin1(c.linkText), true}});
        QString error;
        EXPECT_EQ(ZipArchiver::unpackZip(zip, destination, false, &error), c.extracted) << c.label;
        // isSymLink looks at the link itself, so it would notice a refused link that had been
        // created anyway, even one with a missing target.
        const QFileInfo link(destination + QStringLiteral("/link"));
        EXPECT_EQ(link.isSymLink(), c.extracted) << c.label;
        // symLinkTarget returns an absolute path, so the stored text is joined to the destination
        // and cleaned before the two are compared.
        if (c.extracted)
            EXPECT_EQ(link.symLinkTarget(), QDir::cleanPath(destination + QLatin1Char('/') + QLatin1String(c.linkText)));
        else
            EXPECT_EQ(error, QStringLiteral("Refusing to extract link outside of %1").arg(destination)) << c.label;
    }
}

TEST(ZipArchiverPeerTest, NeverWritesThroughALinkAlreadyInTheDestination)
{
    const QString outside = hxtest::tempPath(QStringLiteral("elsewhere"));
    const QString destination = hxtest::tempPath(QStringLiteral("dest"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(destination));
    // The link is there before unpacking starts, and it leads out of the destination. The entry
    // door/planted.txt looks harmless by name, so a check of names alone would let it through.
    ASSERT_TRUE(QFile::link(outside, destination + QStringLiteral("/door")));
    const QString zip = makeZip(QStringLiteral("t.zip"), {{QStringLiteral("door/planted.txt"), QStringLiteral("p")}});
    QString error;
    EXPECT_FALSE(ZipArchiver::unpackZip(zip, destination, false, &error));
    // The name passes the containment check, so the text is not the "Refusing to extract" one: the
    // failure comes from the step that writes the file.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Failed to extract file"))) << error.toStdString();
    EXPECT_TRUE(QDir(outside).isEmpty());
}

TEST(ZipArchiverPeerTest, MacMetadataIsSkippedOnlyWhenAsked)
{
    // The last member shows how wide the skipping is: app/x.DS_Store.bak is dropped as well,
    // because its name contains .DS_Store without being equal to it.
    const QList<Member> members{{QStringLiteral("app/file.txt"), QStringLiteral("f")},
                                {QStringLiteral("__MACOSX/app/._file.txt"), QStringLiteral("m")},
                                {QStringLiteral("app/.DS_Store"), QStringLiteral("d")},
                                {QStringLiteral("app/x.DS_Store.bak"), QStringLiteral("d")}};
    const QString zip = makeZip(QStringLiteral("m.zip"), members);
    QString error;
    const QString skipped = hxtest::tempPath(QStringLiteral("skipped"));
    ASSERT_TRUE(ZipArchiver::unpackZip(zip, skipped, true, &error)) << error.toStdString();
    // No empty __MACOSX folder may remain, so skipped entries must not have their parent folders
    // created either.
    EXPECT_EQ(treeOf(skipped), (QStringList{QStringLiteral("app"), QStringLiteral("app/file.txt")}));

    const QString kept = hxtest::tempPath(QStringLiteral("kept"));
    ASSERT_TRUE(ZipArchiver::unpackZip(zip, kept, false, &error)) << error.toStdString();
    // Without the option, all four members arrive. The expected list is in code-point order, in
    // which the underscore and the dot come before lower-case letters.
    EXPECT_EQ(treeOf(kept), (QStringList{QStringLiteral("__MACOSX"), QStringLiteral("__MACOSX/app"), QStringLiteral("__MACOSX/app/._file.txt"),
                                         QStringLiteral("app"), QStringLiteral("app/.DS_Store"), QStringLiteral("app/file.txt"),
                                         QStringLiteral("app/x.DS_Store.bak")}));
}

// bsdtar will not put a device into a zip archive (though it extracts one); python's zipfile
// writes the mode an archive can claim.
TEST(ZipArchiverPeerTest, DevicesAreNeverMade)
{
    const struct {
        const char* label;
        // Unix mode in octal, with the file type in the upper digits and the permissions 0600
        // below: 0020000 marks a character device and 0060000 a block device.
        int mode;
    } cases[] = {{"character device", 0020600}, {"block device", 0060600}};
    int n = 0;
    for (const auto& c : cases) {
        const QString zip = hxtest::tempPath(QStringLiteral("dev%1.zip").arg(n));
        // A zip entry keeps the Unix mode in the upper 16 bits of its external attributes, hence
        // the shift, and create_system 3 marks the entry as made on Unix so that the mode is used.
        const QString script = QStringLiteral(
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
            "i = zipfile.ZipInfo('node'); i.create_system = 3; i.external_attr = int(sys.argv[2]) << 16\n"
            "z.writestr(i, b'')\n"
            "z.close()\n");
        // QString::number passes the mode in decimal, which is what int() in the script expects:
        // octal 0020600 arrives as 8576.
        ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, zip, QString::number(c.mode)}), 0);
        const QString destination = hxtest::tempPath(QStringLiteral("dev%1").arg(n++));
        QString error;
        EXPECT_FALSE(ZipArchiver::unpackZip(zip, destination, false, &error)) << c.label;
        EXPECT_EQ(error, QStringLiteral("Failed to extract file %1/node: not a file, folder or link").arg(destination)) << c.label;
        EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/node"))) << c.label;
    }
}

// Checks packZip against a separate program, so an error shared by packing and unpacking cannot
// hide. The exact listing also shows that names and order are kept and that no entry is added for
// the folder d.
TEST(ZipArchiverPeerTest, ArchiveFromPackZipReadsInBsdtar)
{
    QByteArray zip;
    QString error;
    ASSERT_TRUE(ZipArchiver::packZip({{QStringLiteral("one.txt"), "1", QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC)},
                                      {QStringLiteral("d/two.txt"), "22", QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC)}},
                                     &zip, &error));
    QByteArray out;
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"), {QStringLiteral("-tf"), hxtest::writeTempFile(QStringLiteral("p.zip"), zip)},
                                 &out),
              0);
    EXPECT_EQ(out, "one.txt\nd/two.txt\n");
}

} // namespace
