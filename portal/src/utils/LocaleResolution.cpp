/*
 * Reduces a device locale to a supported language code, plus the script when the name has one.
 */
#include "portal/src/utils/LocaleResolution.h"

#include "portal/src/utils/TranslateDelegate.h"

QString resolvePortalLocale(const std::optional<QLocale>& deviceLocale)
{
    if (!deviceLocale || deviceLocale->language() == QLocale::C)
        return QStringLiteral("en");
    const QString language = QLocale::languageToCode(deviceLocale->language());
    if (!TranslateDelegate::supportedLanguages().contains(language))
        return QStringLiteral("en");
    // Qt gives every locale a script; only an explicitly named one counts.
    const QString name = deviceLocale->bcp47Name();
    // The second part of the name is a script only if it has four letters: "de-AT" gives "de",
    // while "en-Shaw" would give "en_Shaw".
    if (name.count(QLatin1Char('-')) < 1 || name.section(QLatin1Char('-'), 1, 1).size() != 4)
        return language;
    return language + QLatin1Char('_') + name.section(QLatin1Char('-'), 1, 1);
}
