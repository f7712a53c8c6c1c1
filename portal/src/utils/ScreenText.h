#pragma once
// A screen's own text in the portal's three languages, picked by the active translation
// (French for French, English for English, German otherwise). Texts are UTF-8 literals.

#include "portal/src/utils/Translate.h"

#include <QString>

struct ScreenText {
    const char* en;
    const char* fr;
    const char* de;

    QString in(const Translate& translate) const
    {
        return translate.choose(QString::fromUtf8(en), QString::fromUtf8(de), QString::fromUtf8(fr));
    }
};
