#pragma once
// One table per enum of the records: the rows of each case are written out from the record
// descriptions, independently of the tables the records are generated from. The tests are in
// RecordEnums_test.cpp; other files instantiate the suites over their own cases.

#include <gtest/gtest.h>

#include <QString>
#include <QVariantMap>

#include <ostream>
#include <vector>

struct IntRow {
    int ordinal;
    const char* text;
    int wire;
};

struct TextRow {
    int ordinal;
    const char* text;
    const char* wire;
};

struct IntEnumCase {
    const char* name;
    const char* key;
    int sentinel;
    int (*fromValue)(int);
    int (*toValue)(int);
    const char* (*text)(int);
    int (*read)(const QVariantMap&);
    QVariantMap (*write)(int);
    std::vector<IntRow> rows;
};

struct TextEnumCase {
    const char* name;
    const char* key;
    int sentinel;
    int (*fromValue)(const QString&);
    QString (*toValue)(int);
    const char* (*text)(int);
    int (*read)(const QVariantMap&);
    QVariantMap (*write)(int);
    std::vector<TextRow> rows;
};

inline void PrintTo(const IntEnumCase& c, std::ostream* os) { *os << c.name; }
inline void PrintTo(const TextEnumCase& c, std::ostream* os) { *os << c.name; }

#define ENUM_ACCESSORS(Class, Key)                                                        \
    int(Class::E##Key::Invalid),                                                          \
        [](auto wire) { return int(Class::convertFromValue##Key(wire)); },                \
        [](int ordinal) { return Class::convertToValue##Key(Class::E##Key(ordinal)); },   \
        [](int ordinal) { return Class::textFromEnum##Key(Class::E##Key(ordinal)); },     \
        [](const QVariantMap& map) { return int(Class::fromVariant(map).get##Key()); },   \
        [](int ordinal) {                                                                 \
            Class record;                                                                 \
            record.set##Key(Class::E##Key(ordinal));                                      \
            return record.m_data;                                                         \
        }

#define INT_ENUM(Class, Key, key, ...) \
    IntEnumCase{#Class "_" #Key, key, ENUM_ACCESSORS(Class, Key), std::vector<IntRow> __VA_ARGS__}
#define TEXT_ENUM(Class, Key, key, ...) \
    TextEnumCase{#Class "_" #Key, key, ENUM_ACCESSORS(Class, Key), std::vector<TextRow> __VA_ARGS__}


class IntEnumTable : public testing::TestWithParam<IntEnumCase> {};
class TextEnumTable : public testing::TestWithParam<TextEnumCase> {};
