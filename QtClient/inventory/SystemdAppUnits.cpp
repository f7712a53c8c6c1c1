#include "QtClient/inventory/SystemdAppUnits.h"

#include <QStringList>

namespace {

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

} // namespace

namespace SystemdAppUnits {

QString desktopIdFromUnitName(const QString& unitName)
{
    QString rest;
    bool scope = false;
    if (unitName.endsWith(QLatin1String(".scope"))) {
        rest = unitName.chopped(6);
        scope = true;
    } else if (unitName.endsWith(QLatin1String(".service"))) {
        rest = unitName.chopped(8);
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        if (at >= 0)
            rest.truncate(at);
    } else {
        return QString();
    }
    if (!rest.startsWith(QLatin1String("app-")))
        return QString();
    QStringList parts = rest.mid(4).split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (scope) {
        // The last part of a scope is its instance number.
        if (parts.size() < 2)
            return QString();
        parts.removeLast();
    }
    return unescapeUnitName(parts.last());
}

QString unescapeUnitName(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 3 < text.size() && text.at(i + 1) == QLatin1Char('x')) {
            const int high = hexValue(text.at(i + 2));
            const int low = hexValue(text.at(i + 3));
            const int code = high * 16 + low;
            if (high >= 0 && low >= 0 && code != 0) {
                result.append(QChar(char16_t(code)));
                i += 3;
                continue;
            }
        }
        result.append(text.at(i));
    }
    return result;
}

} // namespace SystemdAppUnits
