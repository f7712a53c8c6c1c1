/*
 * Looks up platform properties through a fake set of services and checks both the text returned
 * and what reaches the log. Each test first points the logger at a file in its temporary folder,
 * then fills the fake, then queries, so the log holds the lines of those queries when it is read
 * back.
 */
#include "core/platform/IORegistry.h"
#include "core/foundation/Logger.h"
#include "support/FakePlatformServices.h"
#include "support/TestRoot.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

using Kind = HX::PlatformPropertyValue::Kind;

// A log that cannot be opened reads as empty text, which fails a check for a line but passes a
// check for its absence.
QString logText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(IORegistryTest, PropertyKindsAndTheirLogLines)
{
    const QString log = hxtest::tempPath(QStringLiteral("hx.log"));
    dlog_init(log, DEBUG, false, "TEST");
    hxtest::FakePlatformServices fake;
    fake.setProperty(QStringLiteral("IOPlatformSerialNumber"), {Kind::Text, QStringLiteral("C02XK1ABJGH5"), {}, {}});
    // The length is given because the text has 14 characters and the NUL is the 15th; without it
    // QByteArray would stop before the NUL.
    fake.setProperty(QStringLiteral("model"), {Kind::Data, {}, QByteArray("MacBookPro18,3\0", 15), {}});
    fake.setProperty(QStringLiteral("board-list"), {Kind::Other, {}, {}, QStringLiteral("CFArray")});

    const struct {
        const char* key;
        QString value;
        const char* logLine;
    } rows[] = {
        {"IOPlatformSerialNumber", QStringLiteral("C02XK1ABJGH5"), nullptr},
        // The data's terminating NUL stays part of the text.
        {"model", QString::fromUtf8("MacBookPro18,3\0", 15), nullptr},
        {"board-list", QString(), "Unhandled type CFArray returned from I/O registry query"},
        {"missing-key", QString(), "Could not retrieve value of registry key missing-key"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(HX::IOPlatformProperty(QString::fromLatin1(r.key)), r.value);
        // Rows without a log line check the value only.
        if (r.logLine) {
            EXPECT_TRUE(logText(log).contains(QStringLiteral("|FATAL|TEST|") + QLatin1String(r.logLine)))
                << logText(log).toStdString();
        }
    }
    EXPECT_EQ(machineSerialNumber_impl(), QStringLiteral("C02XK1ABJGH5"));
}

TEST(IORegistryTest, NoDeviceGivesEmptyTextWithoutALogLine)
{
    const QString log = hxtest::tempPath(QStringLiteral("hx.log"));
    dlog_init(log, DEBUG, false, "TEST");
    hxtest::FakePlatformServices fake;
    fake.setHasPlatformExpertDevice(false);
    // The serial number is set all the same, so the empty results below come from the missing
    // device and not from a missing property.
    fake.setProperty(QStringLiteral("IOPlatformSerialNumber"), {Kind::Text, QStringLiteral("C02XK1ABJGH5"), {}, {}});
    EXPECT_TRUE(HX::IOPlatformProperty(QStringLiteral("IOPlatformUUID")).isEmpty());
    EXPECT_TRUE(machineSerialNumber_impl().isEmpty());
    EXPECT_FALSE(logText(log).contains(QLatin1String("FATAL")));
}

} // namespace
