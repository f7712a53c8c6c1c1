#include "core/foundation/PlatformTools.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformConstants, MacReleases)
{
    const struct {
        unsigned major, minor;
        char code;
    } rows[] = {{10, 4, 'x'}, {10, 5, 'c'}, {10, 15, 'k'}, {10, 16, 'r'}, {11, 0, 'r'}, {12, 6, 't'},
                {13, 0, '1'}, {14, 5, '2'}, {15, 1, '3'}, {16, 0, 'x'}, {26, 0, '4'}, {27, 3, '5'}, {10, 17, 'x'}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.major << "." << row.minor);
        EXPECT_EQ(PlatformTools::macPlatformConstantForVersion(row.major, row.minor), static_cast<unsigned char>(row.code));
    }
}

TEST(PlatformConstants, Descriptions)
{
    EXPECT_EQ(PlatformTools::platformDescription(0, QString()), QString());
    EXPECT_EQ(PlatformTools::platformDescription('M', QString()), QString());
    EXPECT_EQ(PlatformTools::platformDescription('x', QString()), QStringLiteral("macOS"));
    EXPECT_EQ(PlatformTools::platformDescription('r', QString()), QStringLiteral("macOS 11 Big Sur"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("AppleTV")), QStringLiteral("Apple tvOS"));
    EXPECT_EQ(PlatformTools::platformDescription('o', QStringLiteral("VisionPro")), QStringLiteral("Apple visionOS"));
    EXPECT_EQ(PlatformTools::platformDescription('x', QStringLiteral("AppleTV")), QStringLiteral("macOS"));
}

} // namespace
