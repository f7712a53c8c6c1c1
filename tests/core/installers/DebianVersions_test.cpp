#include "core/installers/InstallerInfo.h"

#include <gtest/gtest.h>

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

TEST(DebianVersionsTest, OrderOfVersions)
{
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1:1.0", "2.0", 1},          // the epoch wins
        {"1.0-1", "1.0-2", -1},
        {"1.0", "1.0-0", 0},          // an empty revision equals revision 0
        {"1.0~beta", "1.0", -1},      // '~' before the end of the text
        {"1.0~rc1", "1.0~rc2", -1},
        {"1.0~", "1.0", -1},
        {"1.0a", "1.0+", -1},         // letters before punctuation
        {"1.0", "1.0a", -1},          // the end before letters
        {"1.10", "1.9", 1},           // numbers by value
        {"1.01", "1.1", 0},
        {"x:1.0", "1.0", 0},          // an epoch that is not a number counts 0
        {"x:2.0", "1:1.0", -1},
        {"1.2-3-4", "1.2-3-5", -1},   // split at the last '-': upstream 1.2-3
        {"1.2-3-4", "1.2-4", 1},      // upstream 1.2-3 is after 1.2
        {"  2.0  ", "2.0", 0},
        {"2.0", "10.0", -1},
        {"1.0\xc3\xa9", "1.0z", 1},   // a byte from 0x80 after ASCII letters
        {"1.0\xc3\xa9", "1.0+", -1},  // and before ASCII punctuation
        {"", "", 0},
        {"0", "", 0},
        {"1.0.0", "1.0", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(InstallerInfo::compareDebianVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b))), c.expected)
            << c.a << " vs " << c.b;
        EXPECT_EQ(sign(InstallerInfo::compareDebianVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a))), -c.expected)
            << c.b << " vs " << c.a;
    }
}

TEST(DebianVersionsTest, DpkgStatusWords)
{
    const struct {
        const char* status;
        bool installed;
        bool held;
    } cases[] = {
        {"install ok installed", true, false},
        {"hold ok installed", true, true},
        {"  install   ok  installed ", true, false},
        {"install ok", false, false},
        {"install ok half-installed", false, false},
        {"deinstall ok config-files", false, false},
        {"install reinstreq installed", false, false},
        {"hold ok installed extra", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QString status = QString::fromLatin1(c.status);
        EXPECT_EQ(InstallerInfo::isDpkgStatusInstalled(status), c.installed) << c.status;
        EXPECT_EQ(InstallerInfo::isDpkgStatusHeld(status), c.held) << c.status;
    }
}

} // namespace
