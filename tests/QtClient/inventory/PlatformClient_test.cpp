// The pending record of the inventory: a new scan's result merged into it wins over what was
// pending, and the data of a failed update given back overwrites nothing merged since; nothing
// of either is lost, also inside "CustomFields", which two scanners fill.
#include "QtClient/inventory/PlatformClient.h"

#include <gtest/gtest.h>

namespace {

// Goes through HXIMacOSClient instead of inserting keys directly, so a row passes only if
// initFromVariant keeps its keys and values as written, including an empty HostName, which must
// not be dropped as if it were unset.
PlatformClient client(const QVariantMap& map)
{
    HXIMacOSClient record;
    record.initFromVariant(map);
    return PlatformClient(record);
}

// One custom field is itself a map, so field("3") gives {"value": "3"}, with the number held as a
// string.
QVariantMap field(const char* value) { return {{"value", value}}; }

TEST(PlatformClientSetDefaults, GivenBackDataFillsOnlyWhatIsMissing)
{
    struct Row {
        const char* name;
        QVariantMap pending;
        QVariantMap given;
        QVariantMap expected;
    };
    // Presence of a key decides, not its content: an empty string or a shorter list already
    // pending still blocks the given value. Only CustomFields is filled one level deeper: pending
    // seat_count 3, given dept Sales and seat_count 2, ends as dept Sales and seat_count 3.
    const Row rows[] = {
        {"absent keys are taken", {{"cpu_count", 8}}, {{"serial_number", "C02"}},
         {{"cpu_count", 8}, {"serial_number", "C02"}}},
        {"present keys keep the newer value", {{"cpu_count", 8}}, {{"cpu_count", 4}}, {{"cpu_count", 8}}},
        {"custom fields only in the failed update are kept",
         {{"CustomFields", QVariantMap{{"seat_count", field("3")}}}},
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}, {"seat_count", field("2")}}}},
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}, {"seat_count", field("3")}}}}},
        {"custom fields absent from the pending record come whole", {{"cpu_count", 8}},
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}}}},
         {{"cpu_count", 8}, {"CustomFields", QVariantMap{{"dept", field("Sales")}}}}},
        {"a newer empty value stays", {{"HostName", ""}}, {{"HostName", "mac"}}, {{"HostName", ""}}},
        {"a newer list stays whole", {{"Printers", QVariantList{"b"}}}, {{"Printers", QVariantList{"a", "b"}}},
         {{"Printers", QVariantList{"b"}}}},
        {"nothing was given back", {{"OSVersion", "14.1"}}, {}, {{"OSVersion", "14.1"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row because setDefaults changes the record in place.
        PlatformClient pending = client(row.pending);
        pending.setDefaults(client(row.given));
        // Compares the whole map, so a surplus key fails the row as surely as a missing one.
        EXPECT_EQ(pending.m_data, row.expected);
    }
}

TEST(PlatformClientMergeWith, ANewScanWinsWhileCustomFieldsAccumulate)
{
    struct Row {
        const char* name;
        QVariantMap pending;
        QVariantMap scanned;
        QVariantMap expected;
    };
    // Accumulation stops at CustomFields: pending printers a and b with b scanned leave only b, so
    // a removed printer disappears. Inside CustomFields, pending dept Sales and seat_count 2 with
    // dept Support scanned give Support and 2.
    const Row rows[] = {
        {"a new value replaces the pending one", {{"cpu_count", 4}}, {{"cpu_count", 8}}, {{"cpu_count", 8}}},
        {"keys the scan does not report stay", {{"cpu_count", 4}}, {{"serial_number", "C02"}},
         {{"cpu_count", 4}, {"serial_number", "C02"}}},
        {"a newer list replaces the pending one whole", {{"Printers", QVariantList{"a", "b"}}},
         {{"Printers", QVariantList{"b"}}}, {{"Printers", QVariantList{"b"}}}},
        {"a new custom-field value replaces the pending one",
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}}}},
         {{"CustomFields", QVariantMap{{"dept", field("Support")}}}},
         {{"CustomFields", QVariantMap{{"dept", field("Support")}}}}},
        {"custom fields of the other scanner stay beside the new ones",
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}, {"seat_count", field("2")}}}},
         {{"CustomFields", QVariantMap{{"dept", field("Support")}}}},
         {{"CustomFields", QVariantMap{{"dept", field("Support")}, {"seat_count", field("2")}}}}},
        {"custom fields reach a record that had none", {{"cpu_count", 4}},
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}}}},
         {{"cpu_count", 4}, {"CustomFields", QVariantMap{{"dept", field("Sales")}}}}},
        {"a scan without custom fields keeps the pending ones",
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}}}}, {{"cpu_count", 8}},
         {{"CustomFields", QVariantMap{{"dept", field("Sales")}}}, {"cpu_count", 8}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlatformClient pending = client(row.pending);
        // The receiver is the older record and the argument the newer, the reverse of setDefaults,
        // where the receiver's values win.
        pending.mergeWith(client(row.scanned));
        // QVariantMap orders its keys, so the order in which a row lists them does not matter. A
        // mismatch does not end the loop, and the trace names the failing row.
        EXPECT_EQ(pending.m_data, row.expected);
    }
}

} // namespace
