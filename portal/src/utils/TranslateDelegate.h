#pragma once
// The localisation delegate: which languages the portal has (by language code), and the
// translation for one.

#include "portal/src/utils/Translate.h"

#include <QLocale>
#include <QStringList>

#include <memory>

class TranslateDelegate {
public:
    static QStringList supportedLanguages() { return {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}; }
    static bool isSupported(const QLocale& locale);
    // Only for supported locales (isSupported is asked first).
    static std::unique_ptr<Translate> load(const QLocale& locale);
    static bool shouldReload() { return false; }
};
