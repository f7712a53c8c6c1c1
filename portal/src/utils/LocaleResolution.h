#pragma once
// The portal's language for the device's locale: any German, English or French variant gives
// that language, every other language (or none) English. The result keeps the device's script
// code when it has one ("zh_Hant" style), else it is the language alone.

#include <QLocale>
#include <QString>

#include <optional>

QString resolvePortalLocale(const std::optional<QLocale>& deviceLocale);
