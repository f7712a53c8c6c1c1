#pragma once
// Reads one QVariant in the data-stream form of stream version 7 (Qt 4 type numbers, no null
// flag) from a legacy smart-group stream, bounded: an element count larger than the bytes left
// could hold, containers nested deeper than a small limit, and types a smart-group value never
// has are refused (stream status ReadCorruptData, an invalid variant) before anything is
// allocated for them. Qt's own reader reserves a list's announced count up front.

#include <QDataStream>
#include <QVariant>

QVariant readLegacyVariant(QDataStream& stream);
