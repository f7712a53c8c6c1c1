// A line that comes again and again: said once, then summed by the daemon's clock.
#include "core/foundation/RepeatedLines.h"

#include "core/foundation/ProcessFlags.h"

#include "support/LogFile.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The tests move the clock by hand from this second, so intervals are exact and nothing has to
// sleep.
constexpr long kStart = 1700000000;

TEST(RepeatedLines, FirstSaidThenCountedThenSummedOncePerInterval)
{
    hxtest::LogFile log;
    setUnitTestCurrentTime(kStart);
    RepeatedLines lines(QStringLiteral("KioskServer"), 60);
    EXPECT_TRUE(
        lines.say(LogLevel::WARN, "refused|ann", "[KioskSocket] Portal running as ann, ignoring the status request"));
    // A repeat returns false and its text is dropped; the later sum quotes the text that was said
    // first under this key.
    for (int i = 0; i < 500; ++i)
        EXPECT_FALSE(lines.say(LogLevel::WARN, "refused|ann", "[KioskSocket] another text, never said"));
    EXPECT_EQ(lines.pending("refused|ann"), 500);
    lines.sayDueSums();
    EXPECT_EQ(log.messages(), QStringList{"WARN [KioskSocket] Portal running as ann, ignoring the status request"})
        << "no sum before the interval is over";

    // The interval over, the next time comes with the sum, at the line's level.
    setUnitTestCurrentTime(kStart + 61);
    // This call is counted before the sum is written: 500 waiting plus this one make 501. It still
    // returns false, as its own text is not said.
    EXPECT_FALSE(lines.say(LogLevel::WARN, "refused|ann", "ignored"));
    EXPECT_EQ(log.messages().last(),
              "WARN [KioskServer] 501 more times in the last 61 s: [KioskSocket] Portal running as ann, ignoring the "
              "status request");
    EXPECT_EQ(lines.pending("refused|ann"), 0);

    // Counted again, and said by the periodic look once the interval is over, or at the end.
    lines.say(LogLevel::WARN, "refused|ann", "ignored");
    setUnitTestCurrentTime(kStart + 100);
    lines.sayDueSums();
    EXPECT_EQ(log.messages().size(), 2) << "39 s after the last sum";
    // The interval runs from the last sum, not from the first line or the repeat: 125 - 61 = 64 s,
    // which is past 60.
    setUnitTestCurrentTime(kStart + 125);
    lines.sayDueSums();
    ASSERT_EQ(log.messages().size(), 3);
    EXPECT_TRUE(log.messages().last().startsWith("WARN [KioskServer] 1 more times in the last 64 s: "));
}

TEST(RepeatedLines, ASumNamesItsOwner)
{
    hxtest::LogFile log;
    setUnitTestCurrentTime(kStart);
    {
        // The inner scope ends the object's life early, because its destructor writes the sum
        // still waiting. The log must outlive it to catch that line.
        RepeatedLines lines(QStringLiteral("NATS"), 60);
        lines.say(LogLevel::WARN, "forged", "[NATS] MessagingController::onMessage <bad tag>");
        lines.say(LogLevel::WARN, "forged", "ignored");
    }
    // The first tag is the name given to the constructor, the second belongs to the quoted text.
    // The clock stood still, hence 0 s.
    EXPECT_EQ(log.messages().last(),
              "WARN [NATS] 1 more times in the last 0 s: [NATS] MessagingController::onMessage <bad tag>");
}

TEST(RepeatedLines, KeysAreApartAndWhatIsCountedIsSaidAtTheEnd)
{
    hxtest::LogFile log;
    setUnitTestCurrentTime(kStart);
    {
        RepeatedLines lines(QStringLiteral("KioskServer"));
        EXPECT_TRUE(lines.say(LogLevel::FATAL, "unreadable|ann", "Error while reading request from kiosk, status = 2"));
        EXPECT_TRUE(lines.say(LogLevel::WARN, "refused|bob", "refused bob"));
        EXPECT_TRUE(lines.say(LogLevel::INFO, "idle|ann", "idle ann"));
        for (int i = 0; i < 3; ++i)
            lines.say(LogLevel::FATAL, "unreadable|ann", "x");
        lines.say(LogLevel::WARN, "refused|bob", "x");
        // Three first lines so far; the four repeats are counted but not yet written.
        EXPECT_EQ(log.messages().size(), 3);
    }
    const QStringList said = log.messages();
    // Three first lines and two sums. The key "idle|ann" had no repeat, so it gets no sum.
    ASSERT_EQ(said.size(), 5) << said.join('\n').toStdString();
    EXPECT_TRUE(
        said.contains("FATAL [KioskServer] 3 more times in the last 0 s: Error while reading request from kiosk, "
                      "status = 2"));
    EXPECT_TRUE(said.contains("WARN [KioskServer] 1 more times in the last 0 s: refused bob"));
}

TEST(RepeatedLines, ManyKeysAreBounded)
{
    hxtest::LogFile log;
    setUnitTestCurrentTime(kStart);
    RepeatedLines lines(QStringLiteral("KioskServer"));
    // Fills the table to its bound with distinct keys. The extra "0" after the loop then leaves
    // exactly one repeat waiting.
    for (int i = 0; i < RepeatedLines::kMaxKeys; ++i)
        lines.say(LogLevel::INFO, QString::number(i), "line");
    lines.say(LogLevel::INFO, "0", "line");
    // A key past the bound says what was counted and starts again.
    EXPECT_TRUE(lines.say(LogLevel::INFO, "new", "line"));
    EXPECT_EQ(lines.pending("0"), 0);
    // Keys without a repeat are dropped silently, so a full table gives one sum here and not one
    // for each key.
    EXPECT_EQ(log.containing("1 more times").size(), 1);
    EXPECT_TRUE(lines.say(LogLevel::INFO, "0", "line")) << "forgotten, so said again";
}

} // namespace
