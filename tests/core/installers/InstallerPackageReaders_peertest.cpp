// Flat packages made by bsdtar (--format xar) and Debian packages made by dpkg-deb --build,
// read back by the package readers.
#include "core/installers/InstallerInfo.h"
#include "core/installers/InstallerPackageReaders.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/TestRoot.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A flat package of the given members (archive order follows the list).
QString makeXar(const QString& name, const QList<QPair<QString, QByteArray>>& members)
{
    const QString source = hxtest::tempPath(name + QStringLiteral(".src"));
    QStringList arguments{QStringLiteral("--format"), QStringLiteral("xar"), QStringLiteral("-cf"),
                          hxtest::tempPath(name), QStringLiteral("-C"), source};
    for (const auto& member : members) {
        writeFile(source + QLatin1Char('/') + member.first, member.second);
        arguments.append(member.first);
    }
    QByteArray err;
    EXPECT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"), arguments, nullptr, &err), 0) << err.toStdString();
    return hxtest::tempPath(name);
}

QString makeDeb(const QString& name, const QByteArray& control, const QString& compression)
{
    const QString tree = hxtest::tempPath(name + QStringLiteral(".tree"));
    writeFile(tree + QStringLiteral("/DEBIAN/control"), control);
    writeFile(tree + QStringLiteral("/usr/share/doc/x/readme"), "payload\n");
    QByteArray err;
    EXPECT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/dpkg-deb"),
                                 {QStringLiteral("-Z") + compression, QStringLiteral("--nocheck"), QStringLiteral("--root-owner-group"),
                                  QStringLiteral("--build"), tree, hxtest::tempPath(name)},
                                 nullptr, &err),
              0)
        << err.toStdString();
    return hxtest::tempPath(name);
}

TEST(InstallerPackageReadersPeerTest, FlatPackageGivesOneEntryPerComponentInArchiveOrder)
{
    const QString pkg = makeXar(QStringLiteral("product.pkg"),
                                {{QStringLiteral("Distribution"), "<installer-gui-script/>"},
                                 {QStringLiteral("first.pkg/PackageInfo"),
                                  "<?xml version=\"1.0\"?><pkg-info identifier=\"com.example.first\" version=\"1.2.3\"/>"},
                                 {QStringLiteral("first.pkg/Payload"), QByteArray(3000, 'p')},
                                 {QStringLiteral("second.pkg/PackageInfo"),
                                  "<pkg-info identifier=\"com.example.second\"><bundle/></pkg-info>"}});
    const QList<QByteArray> documents = extractPackageInfoFromXARFile(pkg);
    ASSERT_EQ(documents.size(), 2);
    EXPECT_TRUE(documents.at(0).contains("com.example.first"));

    const gpb_installer::InstallerInfoList list = getInfoListFromPKG(pkg);
    ASSERT_EQ(list.installer_info_list_size(), 2);
    EXPECT_EQ(list.installer_info_list(0).unique_identifier(), "com.example.first");
    EXPECT_EQ(list.installer_info_list(0).version(), "1.2.3");
    EXPECT_EQ(list.installer_info_list(1).unique_identifier(), "com.example.second");
    EXPECT_TRUE(list.installer_info_list(1).has_version());
    EXPECT_EQ(list.installer_info_list(1).version(), "");

    // The same through the installer's own description.
    const InstallerInfo installer(pkg);
    EXPECT_EQ(installer.type, InstallerInfo::Pkg);
    EXPECT_EQ(installer.getInstallerInfoList().installer_info_list_size(), 2);
}

TEST(InstallerPackageReadersPeerTest, MalformedPackageInfoKeepsTheEntriesBeforeTheError)
{
    const QString pkg = makeXar(QStringLiteral("broken.pkg"),
                                {{QStringLiteral("PackageInfo"),
                                  "<r><pkg-info identifier=\"a\" version=\"1\"/><pkg-info identifier=\"b\"</r>"}});
    const gpb_installer::InstallerInfoList list = getInfoListFromPKG(pkg);
    ASSERT_EQ(list.installer_info_list_size(), 1);
    EXPECT_EQ(list.installer_info_list(0).unique_identifier(), "a");
}

TEST(InstallerPackageReadersPeerTest, DebianPackageControlFields)
{
    const struct {
        const char* compression;
        QByteArray control;
        const char* package; // empty: no entry
        const char* version; // null: no version
    } cases[] = {
        {"gzip", "Package: hello-world\nVersion: 2:1.0-3\nArchitecture: all\nMaintainer: x <x@example.com>\nDescription: d\n",
         "hello-world", "2:1.0-3"},
        {"xz", "Package: no-version\nArchitecture: all\nMaintainer: x <x@example.com>\nDescription: d\n", "no-version",
         nullptr},
        {"zstd", "Package:   padded  \nVersion: 1.0\nArchitecture: all\nMaintainer: x <x@example.com>\nDescription: d\n",
         "padded", "1.0"},
        {"none", "Package: plain\nVersion: 0.1\nArchitecture: all\nMaintainer: x <x@example.com>\nDescription: d\n", "plain",
         "0.1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString deb = makeDeb(QStringLiteral("p%1.deb").arg(n++), c.control, QString::fromLatin1(c.compression));
        const gpb_installer::InstallerInfoList list = getInfoListFromDEB(deb);
        ASSERT_EQ(list.installer_info_list_size(), 1) << c.compression;
        const gpb_installer::InstallerInfo& info = list.installer_info_list(0);
        EXPECT_EQ(info.unique_identifier(), c.package);
        EXPECT_EQ(info.pkg_name(), c.package);
        EXPECT_EQ(info.has_version(), c.version != nullptr) << c.compression;
        if (c.version) {
            EXPECT_EQ(info.version(), c.version);
        }
    }
}

// dpkg-deb refuses a control file without Package, so that package is put together by hand:
// an ar archive of debian-binary and a control.tar.zst whose member is "./control".
TEST(InstallerPackageReadersPeerTest, DebianPackageWithoutPackageFieldGivesNoEntry)
{
    const QString work = hxtest::tempPath(QStringLiteral("manual"));
    writeFile(work + QStringLiteral("/ctl/control"), "Version: 1.0\n");
    writeFile(work + QStringLiteral("/debian-binary"), "2.0\n");
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"),
                                 {QStringLiteral("--zstd"), QStringLiteral("-cf"), work + QStringLiteral("/control.tar.zst"),
                                  QStringLiteral("-C"), work + QStringLiteral("/ctl"), QStringLiteral("./control")}),
              0);
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"),
                                 {QStringLiteral("--format"), QStringLiteral("ar"), QStringLiteral("-cf"), work + QStringLiteral("/x.deb"),
                                  QStringLiteral("-C"), work, QStringLiteral("debian-binary"), QStringLiteral("control.tar.zst")}),
              0);
    EXPECT_EQ(getInfoListFromDEB(work + QStringLiteral("/x.deb")).installer_info_list_size(), 0);

    // The same member with a Package field is found under its "./control" name.
    writeFile(work + QStringLiteral("/ctl/control"), "Package: manual\nVersion: 1.0\n");
    QFile::remove(work + QStringLiteral("/control.tar.zst"));
    QFile::remove(work + QStringLiteral("/x.deb"));
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"),
                                 {QStringLiteral("--zstd"), QStringLiteral("-cf"), work + QStringLiteral("/control.tar.zst"),
                                  QStringLiteral("-C"), work + QStringLiteral("/ctl"), QStringLiteral("./control")}),
              0);
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"),
                                 {QStringLiteral("--format"), QStringLiteral("ar"), QStringLiteral("-cf"), work + QStringLiteral("/x.deb"),
                                  QStringLiteral("-C"), work, QStringLiteral("debian-binary"), QStringLiteral("control.tar.zst")}),
              0);
    const gpb_installer::InstallerInfoList list = getInfoListFromDEB(work + QStringLiteral("/x.deb"));
    ASSERT_EQ(list.installer_info_list_size(), 1);
    EXPECT_EQ(list.installer_info_list(0).unique_identifier(), "manual");
}

TEST(InstallerPackageReadersPeerTest, DeclaredSizeBeyondTheLimitIsNotRead)
{
    // A tar member whose header claims far more data than the archive holds.
    const QString work = hxtest::tempPath(QStringLiteral("big"));
    writeFile(work + QStringLiteral("/PackageInfo"), "<pkg-info identifier=\"x\"/>");
    ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/bsdtar"),
                                 {QStringLiteral("-cf"), work + QStringLiteral("/a.tar"), QStringLiteral("-C"), work,
                                  QStringLiteral("PackageInfo")}),
              0);
    QFile tar(work + QStringLiteral("/a.tar"));
    ASSERT_TRUE(tar.open(QIODevice::ReadWrite));
    QByteArray bytes = tar.readAll();
    // The size field (offset 124, 12 octal digits) says 64 GiB; the checksum is made anew.
    bytes.replace(124, 12, QByteArray("1000000000000", 12));
    bytes.replace(148, 8, QByteArray(8, ' '));
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(bytes.at(i));
    bytes.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    tar.seek(0);
    tar.write(bytes);
    tar.close();
    EXPECT_TRUE(extractPackageInfoFromXARFile(work + QStringLiteral("/a.tar")).isEmpty());
}

TEST(InstallerPackageReadersPeerTest, NotAnArchiveGivesNothing)
{
    const QString path = hxtest::writeTempFile(QStringLiteral("plain.pkg"), "just some text, no archive\n");
    EXPECT_TRUE(extractPackageInfoFromXARFile(path).isEmpty());
    EXPECT_EQ(getInfoListFromPKG(path).installer_info_list_size(), 0);
    EXPECT_EQ(getInfoListFromDEB(path).installer_info_list_size(), 0);
    EXPECT_EQ(getInfoListFromDEB(hxtest::tempPath(QStringLiteral("missing.deb"))).installer_info_list_size(), 0);
}

} // namespace
