#pragma once
// Colour texts of the branding settings: "#" and 3, 4, 6 or 8 hex digits (alpha last).

#include <QColor>
#include <QString>

#include <optional>

bool isValidHex(const std::optional<QString>& text);
// "#abc" to "#aabbcc", "#abcd" to "#aabbccdd"; longer forms unchanged.
QString shortToFullHexColor(const QString& text);
// Expects a text isValidHex accepts.
QColor hexToColor(const QString& text);
