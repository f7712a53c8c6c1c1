// The inventory record's merge rules around a failed update: what was sent comes back into the
// pending record only where the scanners have reported nothing newer meanwhile.
#include "QtClient/inventory/PlatformClient.h"

#include <gtest/gtest.h>

namespace {

PlatformClient record(const QVariantMap& values)
{
    PlatformClient client;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        client.insert(it.key(), it.value());
    return client;
}

TEST(PlatformClientGiveBack, AFailedUpdateNeverOverwritesNewerValues)
{
    struct Row {
        const char* name;
        QVariantMap pending; // reported by the scanners while the update was in flight
        QVariantMap sent;    // the update that failed
        QVariantMap after;
    };
    const Row rows[] = {
        {"nothing newer: all of it comes back", {}, {{"OSVersion", "14.0"}, {"HostName", "mac"}},
         {{"OSVersion", "14.0"}, {"HostName", "mac"}}},
        {"a newer value stays", {{"OSVersion", "14.1"}}, {{"OSVersion", "14.0"}, {"HostName", "mac"}},
         {{"OSVersion", "14.1"}, {"HostName", "mac"}}},
        {"a newer empty value stays", {{"HostName", ""}}, {{"HostName", "mac"}}, {{"HostName", ""}}},
        {"a newer list stays whole", {{"Printers", QVariantList{"b"}}}, {{"Printers", QVariantList{"a", "b"}}},
         {{"Printers", QVariantList{"b"}}}},
        {"nothing was sent", {{"OSVersion", "14.1"}}, {}, {{"OSVersion", "14.1"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlatformClient pending = record(row.pending);
        pending.setDefaults(record(row.sent));
        ASSERT_EQ(pending.size(), row.after.size());
        for (auto it = row.after.cbegin(); it != row.after.cend(); ++it)
            EXPECT_EQ(pending.value(it.key()), it.value()) << it.key().toStdString();
    }
}

} // namespace
