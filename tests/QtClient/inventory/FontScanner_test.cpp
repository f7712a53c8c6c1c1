// The font scan over a catalog the test describes: the two passes and their order, one record
// per file, the enabled flag, the keys taken from the face, and the search's failures.

#include "QtClient/inventory/FontScanner.h"

#include "support/FakeFontCatalog.h"
#include "support/LogFile.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

HX::FontFace face(const char* family, const char* version, const char* manufacturer, const char* designer)
{
    auto text = [](const char* value) { return value ? QString::fromUtf8(value) : QString(); };
    return {text(family), text(version), text(manufacturer), text(designer)};
}

QStringList described(const JsonObjectList<HXIFont>& fonts)
{
    QStringList result;
    for (const HXIFont& font : fonts)
        result.append(font.getPath() + (font.getEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" found")));
    return result;
}

class FontScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalog.available = {{"/System/Library/Fonts/Helvetica.ttc", 0},
                             {"/System/Library/Fonts/Helvetica.ttc", 1},
                             {"", 0},
                             {"/Library/Fonts/Broken.ttf", 0},
                             {"/Library/Fonts/Designer.otf", 0}};
        catalog.faces[{"/System/Library/Fonts/Helvetica.ttc", 0}] = face("Helvetica", "17.0d1e1", "Apple Inc.", "Max Miedinger");
        catalog.faces[{"/System/Library/Fonts/Helvetica.ttc", 1}] = face("Helvetica Bold", "17.0d1e1", "Apple Inc.", nullptr);
        catalog.faces[{"/Library/Fonts/Designer.otf", 0}] = face("Designer Sans", nullptr, nullptr, "A. Designer");
        catalog.kinds["/System/Library/Fonts/Helvetica.ttc"] = "TrueType font collection";
        catalog.kinds["/Library/Fonts/Designer.otf"] = "OpenType font";

        catalog.search.paths = {"/Library/Fonts/Designer.otf", "/Users/jdoe/Fonts/Private.ttf", "/Users/jdoe/Fonts/NoFaces.ttf", ""};
        catalog.filesFaces["/Library/Fonts/Designer.otf"] = {{"/Library/Fonts/Designer.otf", 0}};
        catalog.filesFaces["/Users/jdoe/Fonts/Private.ttf"] = {{"/Users/jdoe/Fonts/Private.ttf", 0}};
        catalog.faces[{"/Users/jdoe/Fonts/Private.ttf", 0}] = face(nullptr, "Version 1.000", nullptr, nullptr);
    }

    hxtest::FakeFontCatalog catalog;
};

TEST_F(FontScan, SystemFontsFirstThenFoundFilesOneRecordPerFile)
{
    FontScanner scanner;
    const JsonObjectList<HXIFont> fonts = scanner.platformSpecificGatherFonts();
    EXPECT_EQ(described(fonts), (QStringList{"/System/Library/Fonts/Helvetica.ttc enabled",
                                             "/Library/Fonts/Designer.otf enabled",
                                             "/Users/jdoe/Fonts/Private.ttf found"}));
    // A file whose font cannot be made is tried once; the second face of a collection never.
    EXPECT_EQ(catalog.opened.count({"/Library/Fonts/Broken.ttf", 0}), 1);
    EXPECT_EQ(catalog.opened.count({"/System/Library/Fonts/Helvetica.ttc", 1}), 0);
    EXPECT_EQ(catalog.opened.count({"/Library/Fonts/Designer.otf", 0}), 1) << "found twice, made once";

    const QVariantMap helvetica = fonts[0].m_data;
    EXPECT_EQ(helvetica.value("name"), "Helvetica.ttc");
    EXPECT_EQ(helvetica.value("family"), "Helvetica") << "from the first face";
    EXPECT_EQ(helvetica.value("kind"), "TrueType font collection");
    EXPECT_EQ(helvetica.value("vendor"), "Apple Inc.");
    EXPECT_EQ(helvetica.value("version"), "17.0d1e1");
    EXPECT_EQ(helvetica.value("valid"), true);

    EXPECT_EQ(fonts[1].m_data.value("vendor"), "A. Designer") << "the designer when there is no manufacturer";
    EXPECT_FALSE(fonts[1].m_data.contains("version"));

    const QVariantMap found = fonts[2].m_data;
    for (const char* key : {"family", "kind", "vendor"})
        EXPECT_FALSE(found.contains(QLatin1String(key))) << key;
    EXPECT_EQ(found.value("version"), "Version 1.000");
    EXPECT_EQ(found.value("enabled"), false);
}

TEST_F(FontScan, AFailedSearchLeavesTheSystemFontsAndSaysWhichStepFailed)
{
    const struct {
        HX::FontFileSearch::Status status;
        const char* line;
    } rows[] = {
        {HX::FontFileSearch::Status::QueryNotCreated, "FATAL Could not create spotlight query for fonts"},
        {HX::FontFileSearch::Status::ScopeNotCreated, "FATAL Could not create spotlight query scope for fonts"},
        {HX::FontFileSearch::Status::NotExecuted, "FATAL Could not execute spotlight query for fonts"},
    };
    FontScanner scanner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        catalog.search.status = row.status;
        hxtest::LogFile log(101, QStringLiteral("row-%1.log").arg(&row - rows));
        EXPECT_EQ(described(scanner.platformSpecificGatherFonts()),
                  (QStringList{"/System/Library/Fonts/Helvetica.ttc enabled", "/Library/Fonts/Designer.otf enabled"}));
        EXPECT_EQ(log.containing(QStringLiteral("FATAL")), QStringList{QString::fromLatin1(row.line)});
    }
}

TEST_F(FontScan, ThePooledScanReportsTheListEvenWhenEmpty)
{
    FontScanner scanner;
    QSignalSpy spy(&scanner, &InventoryScanner::dataScanned);
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_EQ(scanner.lastResult().getFonts().size(), 3u);

    catalog.available.clear();
    catalog.search.paths.clear();
    ASSERT_TRUE(scanner.startScan());
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_TRUE(scanner.lastResult().m_data.contains(QStringLiteral("fonts")));
    EXPECT_TRUE(scanner.lastResult().getFonts().empty());
}

} // namespace
