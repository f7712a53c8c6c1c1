#pragma once
// A column header of a table model: the text shown, the column's key and a spare text.

#include <QString>

struct HeaderLabel {
    QString label;
    QString key;
    // Nothing fills it; kept for table models that want a third text.
    QString extra;

    // A copy whose label has the first letter of every space-separated word upper-cased
    // (runs of spaces are kept).
    HeaderLabel capitalized() const;

    friend bool operator==(const HeaderLabel&, const HeaderLabel&) = default;
};
