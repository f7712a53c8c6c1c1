#include "admin/AppleIdentifier.h"

#include <QRegularExpression>

namespace HX {

namespace {

const QRegularExpression& teamIdRegex()
{
    static const QRegularExpression regex(QStringLiteral("^[A-Z0-9]{10}$"));
    return regex;
}

const QRegularExpression& bundleIdRegex()
{
    static const QRegularExpression regex(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,254}$"));
    return regex;
}

} // namespace

bool AppleIdentifier::isValidTeamId(const QString& text, bool allowWildcard)
{
    if (allowWildcard && text == QLatin1String("*APPLE*"))
        return true;
    return teamIdRegex().match(text).hasMatch();
}

bool AppleIdentifier::isValidBundleId(const QString& text)
{
    return bundleIdRegex().match(text).hasMatch();
}

bool AppleIdentifier::isValidComposedIdentifier(const QString& text, int forms, bool allowWildcard)
{
    if (allowWildcard && text == QLatin1String("*"))
        return true;
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return (forms & BundleId) && isValidBundleId(text);
    if (!isValidBundleId(text.left(space)))
        return false;
    const QString rest = text.mid(space + 1);
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) {
        if (!(forms & BundleIdWithTeamId))
            return false;
        return isValidTeamId(rest.mid(1, rest.size() - 2), false);
    }
    if (rest.startsWith(QLatin1Char('{')) && rest.endsWith(QLatin1Char('}')) && (forms & BundleIdWithBraces))
        return rest.size() >= 3;
    return false;
}

} // namespace HX
