/*
 * Reduces a locale to its language code, so de_AT counts as de, and picks the matching translation
 * by it.
 */
#include "portal/src/utils/TranslateDelegate.h"

namespace {

QString languageOf(const QLocale& locale)
{
    // QLocale has normalised deprecated codes (iw, in, ji) already.
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

} // namespace

bool TranslateDelegate::isSupported(const QLocale& locale)
{
    return supportedLanguages().contains(languageOf(locale));
}

std::unique_ptr<Translate> TranslateDelegate::load(const QLocale& locale)
{
    const QString language = languageOf(locale);
    if (language == QLatin1String("de"))
        return std::make_unique<TranslateDe>();
    if (language == QLatin1String("fr"))
        return std::make_unique<TranslateFr>();
    // Also the answer for a language outside the three, so the result is never null.
    return std::make_unique<TranslateEn>();
}
