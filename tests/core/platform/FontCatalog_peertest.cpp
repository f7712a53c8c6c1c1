// The Linux font catalog against real font files: fontconfig configured by a file of the test's
// own lists the fonts made available, the search finds font files of the system and the home
// folders below the system root without following links, and the names FreeType reads match an
// independent reading of the name table (tests/core/platform/testdata/sfnt_names.py).

#include "core/foundation/SystemRoot.h"
#include "core/platform/FontCatalog.h"

#include "support/RunProgram.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Both paths name fonts of the machine itself, outside the test root: the tests copy from them or
// link to them and never write there.
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kDejaVuMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");

// QFile::copy does not overwrite, so the target must not exist yet; its folder is made first
// because copy creates none.
void copyTo(const QString& from, const QString& to)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

class LinuxFontCatalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test meets an empty root.
        if (!QFileInfo::exists(kDejaVu) || !QFileInfo::exists(kDejaVuMono))
            GTEST_SKIP() << "fonts-dejavu-core is not installed (scripts/setup installs it)";
        // This copy lies in the one folder that fonts.conf will name. The personal copy lies
        // outside it, so only the file search can find that one.
        configured = HX::systemPath(QStringLiteral("/usr/share/fonts/truetype/test/DejaVuSans.ttf"));
        personal = HX::systemPath(QStringLiteral("/home/jdoe/.local/share/fonts/Mono.ttf"));
        copyTo(kDejaVu, configured);
        copyTo(kDejaVuMono, personal);
        // Not fonts, or not to be followed.
        QFile notes(HX::systemPath(QStringLiteral("/usr/share/fonts/README.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("fonts live here\n");
        notes.close();
        ASSERT_TRUE(QDir().mkpath(HX::systemPath(QStringLiteral("/home/jdoe/.fonts"))));
        // The link has a font's suffix and leads to a real font, so only its being a link can keep
        // it out of the search result.
        ASSERT_TRUE(QFile::link(kDejaVuMono, HX::systemPath(QStringLiteral("/home/jdoe/.fonts/Linked.ttf"))));

        const QString conf = hxtest::tempPath(QStringLiteral("fonts.conf"));
        QFile file(conf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One dir element makes exactly one font available, and the cache goes to the temporary
        // folder. The two-argument arg() fills both places in one pass, so a percent sign in the
        // first path is not taken for a place marker.
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                                  "  <dir>%1</dir>\n  <cachedir>%2</cachedir>\n</fontconfig>\n")
                       .arg(QFileInfo(configured).path(), hxtest::tempPath(QStringLiteral("fc-cache")))
                       .toUtf8());
        file.close();
        // Set before a test body first asks the catalog, since fontconfig looks at this variable
        // when it loads its configuration.
        qputenv("FONTCONFIG_FILE", QFile::encodeName(conf));
    }

    QString configured;
    QString personal;
};

TEST_F(LinuxFontCatalog, ConfiguredFontsAndTheSearch)
{
    HX::FontCatalog& catalog = HX::nativeFontCatalog();
    const std::vector<HX::FontDescriptor> available = catalog.availableFonts();
    ASSERT_EQ(available.size(), 1u);
    EXPECT_EQ(available[0].path, configured);
    EXPECT_EQ(available[0].faceIndex, 0);

    const HX::FontFileSearch search = catalog.searchFontFiles();
    EXPECT_EQ(search.status, HX::FontFileSearch::Status::Done);
    // The lists are compared in order: the system's font comes before the one from the home
    // folder.
    EXPECT_EQ(search.paths, (QStringList{configured, personal})) << "no README, no link";
}

TEST_F(LinuxFontCatalog, FacesAndTheirNames)
{
    HX::FontCatalog& catalog = HX::nativeFontCatalog();
    const std::vector<HX::FontDescriptor> faces = catalog.descriptorsOfFile(personal);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].path, personal);
    // The README exists and can be read, so the empty answer comes from its content and not from a
    // missing file.
    EXPECT_TRUE(catalog.descriptorsOfFile(HX::systemPath(QStringLiteral("/usr/share/fonts/README.txt"))).empty());
    EXPECT_FALSE(catalog.createFont({HX::systemPath(QStringLiteral("/usr/share/fonts/README.txt")), 0}));

    for (const QString& path : {configured, personal}) {
        SCOPED_TRACE(path.toStdString());
        QByteArray out;
        ASSERT_EQ(hxtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                     {hxtest::testDataPath(QStringLiteral("core/platform/testdata/sfnt_names.py")), path},
                                     &out),
                  0);
        // The script's keys are the numeric name IDs of the sfnt name table: 1 family, 5 version,
        // 8 manufacturer, 9 designer.
        const QJsonObject names = QJsonDocument::fromJson(out).object();
        const std::optional<HX::FontFace> face = catalog.createFont({path, 0});
        ASSERT_TRUE(face);
        EXPECT_EQ(face->familyName, names.value("1").toString());
        EXPECT_EQ(face->versionName, names.value("5").toString());
        // QString compares null and empty as equal, so the next check could not tell them apart.
        // QJsonValue::isNull is true only for an explicit null, not for a key that is absent.
        EXPECT_EQ(face->manufacturerName.isNull(), names.value("8").isNull());
        EXPECT_EQ(face->manufacturerName, names.value("8").toString());
        EXPECT_EQ(face->designerName, names.value("9").toString());
        // Keeps the comparisons above from passing on two empty texts.
        EXPECT_FALSE(face->versionName.isEmpty());
    }
    EXPECT_EQ(catalog.localizedTypeDescription(configured).isEmpty(), false);
    // No file of this name was created; a missing file gives a null text, not just an empty one.
    EXPECT_TRUE(catalog.localizedTypeDescription(HX::systemPath(QStringLiteral("/usr/share/fonts/nothing.bin"))).isNull());
}

} // namespace
