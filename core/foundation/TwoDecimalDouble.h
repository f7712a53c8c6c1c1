#pragma once
// A real number that the property-list writer renders in fixed notation with exactly
// two decimals ("3.14", "2.00"). Reading such a document back gives a plain double.

#include <QMetaType>

struct TwoDecimalDouble {
    double value = 0.0;

    TwoDecimalDouble() = default;
    TwoDecimalDouble(double v) : value(v) {}

    friend bool operator==(const TwoDecimalDouble& a, const TwoDecimalDouble& b) { return a.value == b.value; }
    friend bool operator!=(const TwoDecimalDouble& a, const TwoDecimalDouble& b) { return !(a == b); }
};

Q_DECLARE_METATYPE(TwoDecimalDouble)
