#include "core/foundation/FilesetPropertyTools.h"

#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QVariantList>

#include <optional>

namespace {

PListDocument withRequirements(const QVariantList& requirements)
{
    PListDocument doc;
    doc.insert(requirementsKey, requirements);
    return doc;
}

TEST(FilesetPropertyTools, ScriptPlatformFromTheRequirements)
{
    const struct {
        const char* name;
        QVariantList requirements;
        std::optional<QString> platform;
    } rows[] = {
        {"no platform requirement", {}, std::nullopt},
        {"platform check alone", {"platformCheck"}, std::nullopt},
        {"macOS only", {"platformCheck", "osxKey"}, QStringLiteral("osxKey")},
        {"macOS and Linux", {"platformCheck", "osxKey", "linux"}, QStringLiteral("osxKey")},
        {"Linux and macOS", {"platformCheck", "linux", "osxKey"}, QStringLiteral("osxKey")},
        {"Linux only", {"platformCheck", "linux"}, QStringLiteral("linux")},
        {"Windows only", {"windows", "platformCheck"}, QStringLiteral("windows")},
        {"Windows with macOS", {"platformCheck", "windows", "osxKey"}, std::nullopt},
        {"Windows with Linux", {"platformCheck", "windows", "linux"}, std::nullopt},
        {"platform word without the check", {"osxKey"}, std::nullopt},
        {"other requirements only", {"archCheck", "intel", "minimumMemory", 2048}, std::nullopt},
        {"words are case-sensitive", {"platformCheck", "Windows", "OSXKEY"}, std::nullopt},
        {"a memory size is no word", {"platformCheck", "minimumMemory", 8192, "linux"}, QStringLiteral("linux")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(withRequirements(row.requirements)), row.platform)
            << row.name;
}

TEST(FilesetPropertyTools, ScriptPlatformOfAListWithoutRequirements)
{
    EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(PListDocument()), std::nullopt);
    PListDocument notAList;
    notAList.insert(requirementsKey, QStringLiteral("platformCheck"));
    EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(notAList), std::nullopt);
}

TEST(FilesetPropertyTools, ScriptPlatformOfAPropertiesFile)
{
    const PListDocument doc = PListDocument::fromPath(
        hxtest::testDataPath(QStringLiteral("core/foundation/testdata/windows-script-fileset.plist")), false);
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(FilesetPropertyTools::determineScriptPlatform(doc), windowsKey);
}

} // namespace
