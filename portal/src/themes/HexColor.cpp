/*
 * Checks "#" colour texts, widens the short forms and turns them into QColor.
 */
#include "portal/src/themes/HexColor.h"

#include <QRegularExpression>

bool isValidHex(const std::optional<QString>& text)
{
    if (!text)
        return false;
    static const QRegularExpression threes(QStringLiteral("^#(?:[0-9a-fA-F]{3}){1,2}$"));
    static const QRegularExpression fours(QStringLiteral("^#(?:[0-9a-fA-F]{4}){1,2}$"));
    // Each pattern takes one or two groups: 3 or 6 digits pass the first, 4 or 8 the second, and 5
    // or 7 neither.
    return threes.match(*text).hasMatch() || fours.match(*text).hasMatch();
}

QString shortToFullHexColor(const QString& text)
{
    QString digits = text;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    if (digits.size() == 3 || digits.size() == 4) {
        QString doubled;
        for (QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    }
    return QLatin1Char('#') + digits;
}

QColor hexToColor(const QString& text)
{
    QString digits = shortToFullHexColor(text).mid(1);
    QString alpha = QStringLiteral("ff");
    if (digits.size() == 8) {
        alpha = digits.right(2);
        digits.chop(2);
    }
    bool ok = false;
    // The text has alpha last but fromRgba wants it first: "#abcd" widens to "aabbccdd" and is
    // read as 0xddaabbcc.
    const quint32 argb = (alpha + digits).toUInt(&ok, 16);
    return QColor::fromRgba(ok ? argb : 0xFF000000u);
}
