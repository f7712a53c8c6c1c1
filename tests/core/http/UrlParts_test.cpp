/*
 * Checks that text placed in a URL is percent-encoded as UTF-8 bytes, with even "%" encoded so
 * that one decoding restores it, and that dot segments are recognised.
 */
#include "core/http/UrlParts.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlParts, OutsideTextCannotLeaveItsSegment)
{
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"abc-1_2.3~", "abc-1_2.3~"},
        {"a/b", "a%2Fb"},
        {"x?y=1&z=2#f", "x%3Fy%3D1%26z%3D2%23f"},
        {"%2F", "%252F"},
        {"a b+c", "a%20b%2Bc"},
        {"\xc3\xa9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HX::encodedUrlPart(QString::fromUtf8(c.text)), QString::fromLatin1(c.encoded)) << c.text;
}

// Encoding leaves dots as they are, so a segment of ".." needs this separate check.
TEST(UrlParts, OnlyTheTwoDotSegmentsMoveAPath)
{
    EXPECT_TRUE(HX::isDotSegment("."));
    EXPECT_TRUE(HX::isDotSegment(".."));
    for (const char* text : {"", "...", "..7", "a..", "./", "%2E%2E"})
        EXPECT_FALSE(HX::isDotSegment(QString::fromLatin1(text))) << text;
}

} // namespace
