/*
 * Builds the action area's sentences that contain a fileset title, in the language the translator
 * selects. Three of them are glued together by around() from a piece before and a piece after the
 * title, while a9 composes its full sentences itself.
 */
#include "portal/src/screens/fileset/FilesetActionTexts.h"

namespace FilesetActionTexts {

namespace {

// The pieces around the title, joined as they stand.
QString around(const Translate& t, const ScreenText& before, const ScreenText& after, const QString& title)
{
    // No blank is added here, so the pieces carry their own: "Uninstall " and "" around "Mail"
    // give "Uninstall Mail".
    return before.in(t) + title + after.in(t);
}

} // namespace

// Can't use around(), which puts the title into every language. Note the order of the arguments to
// choose(), English, German, French, whereas a ScreenText lists English, French, German.
QString a9(const Translate& t, const QString& title)
{
    // The French text carries no title.
    return t.choose(QStringLiteral("Installation of ") + title
                        + QStringLiteral(" failed. Please try again later or contact your Administrator"),
                    title + QString::fromUtf8(" Installation ist fehlgeschlagen. Bitte versuchen Sie es zu einem späteren "
                                              "Zeipunkt oder kontaktieren Sie ihren Administrator"),
                    QString::fromUtf8("L'installation a échoué. Veuillez réessayer ou contacter votre administrateur"));
}

QString a11(const Translate& t, const QString& title)
{
    return around(t, {"Uninstallation of ", "La déinstallation de ", "Deinstallation von "},
                  {" failed. Please try again later or contact your Administrator",
                   " a échoué. Veuillez réessayer ou contacter votre administrateur",
                   " fehlgeschlagen. Bitte versuchen Sie es zu einem späteren Zeipunkt oder kontaktieren Sie ihren "
                   "Administrator"},
                  title);
}

QString c1(const Translate& t, const QString& title)
{
    return around(t, {"Uninstall ", "Désinstaller ", "Deinstalliere "}, {"", "", ""}, title);
}

QString c2(const Translate& t, const QString& title)
{
    return around(t, {"Are you sure you want to uninstall ", "Êtes-vous sûr de vouloir désinstaller ", "Sind Sie sicher dass Sie "},
                  {"?", "?", " deinstallieren wollen?"}, title);
}

} // namespace FilesetActionTexts
