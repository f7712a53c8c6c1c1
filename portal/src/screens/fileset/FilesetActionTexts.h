#pragma once
// The texts of the action area, its confirmation and its outcome dialogs.

#include "portal/src/utils/ScreenText.h"

namespace FilesetActionTexts {

inline const ScreenText A1{"Install", "Installer", "Installieren"};
inline const ScreenText A2{"Uninstall", "Désinstaller", "Deinstallation"};
inline const ScreenText A3{"Requesting...", "Demande en cours...", "Fragt an..."};
inline const ScreenText A4{"Requested", "Demandé", "Angefragt"};
// A4 while the daemon reports how much of the download is done; %1 is the whole percentage.
// Short, so that it keeps the size of the other labels in the button; the button fills as it
// grows.
inline const ScreenText A4P{"%1%", "%1 %", "%1 %"};
inline const ScreenText A5{"Uninstalling...", "Désinstallation...", "Deinstallieren..."};
inline const ScreenText A6{"Reinstall", "Réinstaller", "Neuinstallation"};
inline const ScreenText A7{"Go to App Store", "Voir sur l'App Store", "Gehen Sie zum App Store"};
inline const ScreenText A8{"Installation successfully requested", "La demande d'installation a été envoyée",
                           "Die Installation wurde angefordert"};
inline const ScreenText A10{"Uninstallation successfully requested", "La demande de désinstallation a été envoyée",
                            "Deinstallation erfolgreich angefordert"};
inline const ScreenText C3{"Cancel", "Annuler", "Abbrechen"};
inline const ScreenText C4{"Uninstall", "Désinstaller", "Deinstallation"};
inline const ScreenText R1{"Installation timeout expired", "La demande d'installation n'a pas abouti",
                           "Abbruch! Zeitüberschreitung bei der Installation."};
inline const ScreenText F1{"Installation failed", "Échec de l'installation", "Installation fehlgeschlagen"};
inline const ScreenText F2{"Error:", "Erreur :", "Fehler:"};
inline const ScreenText F3{"Cancel", "Annuler", "Abbrechen"};
inline const ScreenText F4{"Try Again", "Réessayer", "Versuchen Sie es erneut"};
// A request the portal did not send because the daemon does not act for this account.
inline const ScreenText N1{"Not done: this account is not signed in on this computer. Sign in to install or change apps.",
                           "Refusé : ce compte n'est pas connecté sur cet ordinateur. Connectez-vous pour installer ou "
                           "modifier des applications.",
                           "Abgelehnt: Dieses Konto ist an diesem Computer nicht angemeldet. Melden Sie sich an, um "
                           "Apps zu installieren oder zu ändern."};

// The texts with the fileset's title T in them.
QString a9(const Translate& translate, const QString& title);
QString a11(const Translate& translate, const QString& title);
QString c1(const Translate& translate, const QString& title);
QString c2(const Translate& translate, const QString& title);

} // namespace FilesetActionTexts
