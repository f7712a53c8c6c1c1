#pragma once
// One parameterised suite over the server records: each row names a record class, and its
// fixture tests/model/testdata/records/<component>.json holds every key of that record (and
// of its bases) with keys no accessor knows at every level. The rows live in one file per
// group of records; the tests are in RecordRoundTrip_test.cpp.

#include "model/HXIBaseClass.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <ostream>
#include <string>

struct RecordRoundTripCase {
    // The class name; the fixture is named after it without "HXI".
    const char* className;
    // fromVariant of the map, and the record's map again.
    QVariantMap (*adopt)(const QVariantMap&);
    // fromVariant, then every key read through its getter and stored again through its
    // setter, nested records and lists of records element by element at every depth.
    QVariantMap (*storeAgain)(const QVariantMap&);
    // fromVariant, then every null test of the record (its bases' included), by key.
    QMap<QString, bool> (*presence)(const QVariantMap&);
};

inline void PrintTo(const RecordRoundTripCase& c, std::ostream* os)
{
    *os << c.className;
}

class RecordRoundTrip : public testing::TestWithParam<RecordRoundTripCase> {};

inline std::string recordRoundTripName(const testing::TestParamInfo<RecordRoundTripCase>& info)
{
    return std::string(info.param.className);
}

#define HX_ROUND_TRIP_ROW(Class)                                                          \
    RecordRoundTripCase{#Class, [](const QVariantMap& map) { return Class::fromVariant(map).m_data; }, \
                        [](const QVariantMap& map) {                                      \
                            Class record = Class::fromVariant(map);                       \
                            storeAgain(record);                                           \
                            return record.m_data;                                         \
                        },                                                                \
                        [](const QVariantMap& map) { return presence(Class::fromVariant(map)); }}
