#pragma once
// Shared by the display texts of KDByteSize and KDHertz.

#include <QString>
#include <QStringList>

namespace HX::detail {
// The count scaled by `step` until it is below one step or the last unit is reached, in the
// system locale with one decimal (".0" dropped), a blank and the unit word.
QString scaledUnitText(quint64 count, double step, const QStringList& units);
} // namespace HX::detail
