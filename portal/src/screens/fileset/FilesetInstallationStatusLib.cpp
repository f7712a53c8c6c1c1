/*
 * Chooses the error texts for a fileset from its installability, its uninstallability and its
 * installation status. getErrorMessage() gives a title, a description and sometimes a note, while
 * getInstallationErrorMessage() gives a single line. Both look for a dependency problem first and
 * only then switch on the status, throwing for one they have no text for. The status lists name
 * the same statuses as those switches, so callers can test a status before asking for its text,
 * and a new error status has to be added in both places.
 */
#include "portal/src/screens/fileset/FilesetInstallationStatusLib.h"

#include "portal/src/utils/ScreenText.h"

#include <stdexcept>

namespace {

// Marked noreturn so that the switches below can end in a call to it without returning a value.
// The exception is a logic_error because the caller asked for an error text where there is no
// error to describe.
[[noreturn]] void unexpected(FilesetStatus status)
{
    throw std::logic_error((QStringLiteral("Unexpected installation error status ") + filesetStatusName(status)).toStdString());
}

// An empty value equals nothing, so a fileset whose installability is not known has no dependency
// problem.
bool is(const std::optional<FilesetInstallability>& value, FilesetInstallability wanted)
{
    return value && *value == wanted;
}

// getErrorMessage
const ScreenText M1{"We were unable to process your license for", "Impossible de traiter la licence pour",
                    "Wir konnten Ihre Lizenz nicht bearbeiten"};
const ScreenText M2{"There was a problem while trying to install", "Un problème est survenu lors de l'installation de",
                    "Bei der Installation ist ein Problem aufgetreten"};
// M3 to M5 are the titles of the three VPP user cases. These share the description D10 and differ
// in title and note.
const ScreenText M3{"Organization invite needed", "Une invitation est nécessaire", "Organisationseinladung erforderlich"};
const ScreenText M4{"VPP License needed", "Une license VPP est nécessaire", "VPP-Lizenz erforderlich"};
const ScreenText M5{"VPP User is retired", "L'utilisateur VPP a été désactivé", "Der VPP-Benutzer ist deaktiviert"};
// D1 and D2 describe dependency problems and are picked from the installabilities; the other
// descriptions are picked by status.
const ScreenText D1{"Fileset has an uninstallable dependency. Please contact your admin.",
                    "Une dépendance de cet élément ne peut pas être installée. Veuillez contacter votre administrateur.",
                    "Das Fileset weist eine nicht installierbare Abhängigkeit auf. Bitte wenden Sie sich an Ihren Administrator."};
const ScreenText D2{"Dependent fileset is still installed. Please contact your admin",
                    "Un élément dépendant est toujours installé. Veuillez contacter votre administrateur.",
                    "Der abhängige Dateisatz ist noch installiert. Bitte wenden Sie sich an Ihren Administrator"};
// Of the descriptions chosen by status, D3, D4 and D9 invite the user to try again, and they
// belong to exactly the three statuses isRetryStatus() accepts. Keep the wording and that method
// in step.
const ScreenText D3{"Please try again or contact your admin.", "Veuillez réessayer ou contacter votre administrateur.",
                    "Bitte versuchen Sie es erneut oder wenden Sie sich an Ihren Administrator."};
const ScreenText D4{"Apple Web Service returned an unexpected error. Please try again or contact your admin.",
                    "Apple Web Services a renvoyé une erreur inattendue. Veuillez réessayer ou contacter votre administrateur.",
                    "Apple Web Services gaben einen unerwarteten Fehler zurück. Bitte versuchen Sie es erneut oder wenden Sie "
                    "sich an Ihren Administrator."};
const ScreenText D5{"Not enough licenses. Please contact your admin.",
                    "Aucune licence disponible. Veuillez contacter votre administrateur.",
                    "Nicht genügend Lizenzen. Bitte wenden Sie sich an Ihren Administrator."};
const ScreenText D6{"No VPP token is configured. Please contact your admin.",
                    "Aucun jeton VPP n'est configuré. Veuillez contacter votre administrateur.",
                    "Es ist kein VPP-Token konfiguriert. Bitte wenden Sie sich an Ihren Administrator."};
const ScreenText D7{"Asset is not device assignable. It should be assigned to a user. Please contact your admin.",
                    "Cet élément ne peut pas être associé à l'appareil, il doit être associé à un utilisateur. Veuillez "
                    "contacter votre administrateur.",
                    "Anlage ist nicht gerätezuweisbar. Es sollte einem Benutzer zugewiesen werden. Bitte wenden Sie sich an "
                    "Ihren Administrator."};
const ScreenText D8{"MDM Enrollment is missing. Please contact your admin.",
                    "Enregistrement MDM manquant. Aucune licence disponible. Veuillez contacter votre administrateur.",
                    "MDM Registrierung fehlt. Bitte wenden Sie sich an Ihren Administrator."};
const ScreenText D9{"An Unknown error has occurred. Please try again or contact your admin.",
                    "Une erreur inconnue s'est produite. Veuillez réessayer ou contacter votre administrateur.",
                    "Ein unbekannter Fehler ist aufgetreten. Bitte versuchen Sie es erneut oder wenden Sie sich an Ihren "
                    "Administrator."};
const ScreenText D10{"can be downloaded after you join the relevant organization.",
                     "pourra être téléchargé après avoir rejoint le groupe correspondant.",
                     "kann heruntergeladen werden, nachdem Sie der entsprechenden Organisation beigetreten sind."};
// N1 goes with a missing and with a retired VPP user, N2 with a user who is not associated yet.
const ScreenText N1{"Ask your admin for an invite.", "Veuillez demander une invitation à votre administrateur.",
                    "Bitten Sie Ihren Administrator um eine Einladung."};
const ScreenText N2{"After joining it will maybe take some time for changes to apply.",
                    "Les changements peuvent demander quelque temps avant de prendre effet.",
                    "Nach dem Beitritt kann es einige Zeit dauern, bis die Änderungen wirksam werden."};

// getInstallationErrorMessage
const ScreenText S1{"Fileset has an uninstallable dependency", "Une dépendance de cet élément ne peut pas être installée.",
                    "Das Fileset weist eine nicht installierbare Abhängigkeit auf."};
const ScreenText S2{"Dependent fileset is still installed", "Un élément dépendant est toujours installé.",
                    "Der abhängige Dateisatz ist noch installiert."};
// FilesetActionTexts::F1 has the same wording, so a change here should be made there too.
const ScreenText S3{"Installation failed", "Échec de l'installation", "Installation fehlgeschlagen"};
const ScreenText S4{"Uninstallation failed", "Échec de la désinstallation", "Deinstallation fehlgeschlagen"};
// S5 and R1 are the two readings of the single timeout status; the status before the request
// decides between them. R1 also has a twin of the same name in FilesetActionTexts.
const ScreenText S5{"Uninstallation timeout expired", "La demande de désinstallation n'a pas abouti",
                    "Abbruch! Zeitüberschreitung bei der Deinstallation."};
const ScreenText R1{"Installation timeout expired", "La demande d'installation n'a pas abouti",
                    "Abbruch! Zeitüberschreitung bei der Installation."};
const ScreenText S6{"Apple Web Services returned an unexpected error.", "Apple Web Services a renvoyé une erreur inattendue.",
                    "Apple Web Services gaben einen unerwarteten Fehler zurück."};
const ScreenText S7{"Not enough licenses.", "Aucune licence disponible.", "Nicht genügend Lizenzen."};
const ScreenText S8{"No VPP token is configured.", "Aucun jeton VPP configuré.", "Es ist kein VPP-Token konfiguriert."};
const ScreenText S9{"Asset is not assignable. It should be assigned to a user.",
                    "Cet élément ne peut pas être associé à l'appareil, il doit être associé à un utilisateur.",
                    "Anlage ist nicht zuweisbar. Es sollte einem Nutzer zugewiesen werden."};
const ScreenText S10{"Device should be MDM-enrolled.", "L'appareil n'est pas enregistré en MDM.",
                     "Gerät sollte MDM-registriert sein."};
const ScreenText S11{"An unknown error has occurred.", "Une erreur inconnue s'est produite.",
                     "Ein unbekannter Fehler ist aufgetreten."};
const ScreenText S12{"No VPP user.", "Pas d'utilisateur VPP.", "Kein VPP Nutzer."};
const ScreenText S13{"VPP user not associated.", "Utilisateur VPP non associé.", "VPP Nutzer nicht assoziiert."};
const ScreenText S14{"Acquired (but your VPP account was retired)", "Compte VPP désactivé",
                     "Erworben (Jedoch wurde Ihr VPP-Konto deaktiviert)."};

// Builds the map in the current language, so it has to be asked for again after a change of
// language.
QVariantMap message(const Translate& t, const ScreenText& title, const ScreenText& description,
                    const ScreenText* note = nullptr)
{
    QVariantMap map{{QStringLiteral("title"), title.in(t)}, {QStringLiteral("description"), description.in(t)}};
    // Without a note the key is missing altogether instead of holding an empty text, so a reader
    // can test for its presence.
    if (note)
        map.insert(QStringLiteral("note"), note->in(t));
    return map;
}

} // namespace

// The ten statuses that getErrorMessage() has a case for. uninstallationError and timeout are left
// out because that method throws for them. The list is built on the first call and lives until the
// program ends, so the reference may be kept.
const QList<FilesetStatus>& installErrorStatuses()
{
    static const QList<FilesetStatus> list{
        FilesetStatus::invalid,
        FilesetStatus::mdmEnrollmentMissing,
        FilesetStatus::appStoreAssetNotDeviceAssignable,
        FilesetStatus::appStoreNoVppToken,
        FilesetStatus::appStoreNotEnoughLicenses,
        FilesetStatus::appStoreFatalError,
        FilesetStatus::appStoreNoVppUser,
        FilesetStatus::appStoreVppUserNotAssociated,
        FilesetStatus::appStoreVppUserIsRetired,
        FilesetStatus::installationError,
    };
    return list;
}

// The ten installation errors plus two more make twelve, the same set
// getInstallationErrorMessage() handles. Building it through the function call above ensures that
// the shorter list exists first.
const QList<FilesetStatus>& allErrorStatuses()
{
    static const QList<FilesetStatus> list =
        installErrorStatuses() + QList<FilesetStatus>{FilesetStatus::uninstallationError, FilesetStatus::timeout};
    return list;
}

// True in the same two cases that both message methods test before the status. A fileset can
// therefore have an error text although its status is not in either list.
bool hasDependencyProblem(const FilesetModelBase& fileset)
{
    return is(fileset.installability, FilesetInstallability::dependencyIsNotInstallable)
           || is(fileset.uninstallability, FilesetInstallability::dependentIsInstalled);
}

// A caller must make sure that the fileset has a dependency problem or a status from
// installErrorStatuses(); for others, such as timeout, this throws std::logic_error.
QVariantMap getErrorMessage(const FilesetModelBase& fileset, const Translate& t)
{
    // The dependency comes before the status because it is the more exact cause: with
    // installationError and a dependency that can't be installed, the user reads D1 and not the
    // general D3.
    if (is(fileset.installability, FilesetInstallability::dependencyIsNotInstallable))
        return message(t, M1, D1);
    if (is(fileset.uninstallability, FilesetInstallability::dependentIsInstalled))
        return message(t, M1, D2);
    const FilesetStatus status = fileset.status();
    switch (status) {
    // The only status with the title M2; the remaining ones use M1 or, for the VPP user cases, a
    // title of their own.
    case FilesetStatus::installationError:
        return message(t, M2, D3);
    case FilesetStatus::appStoreFatalError:
        return message(t, M1, D4);
    case FilesetStatus::appStoreNotEnoughLicenses:
        return message(t, M1, D5);
    case FilesetStatus::appStoreNoVppToken:
        return message(t, M1, D6);
    case FilesetStatus::appStoreAssetNotDeviceAssignable:
        return message(t, M1, D7);
    case FilesetStatus::mdmEnrollmentMissing:
        return message(t, M1, D8);
    case FilesetStatus::invalid:
        return message(t, M1, D9);
    case FilesetStatus::appStoreNoVppUser:
        // The note is passed by address so that the other cases can leave it out; the constant
        // outlives the call.
        return message(t, M3, D10, &N1);
    case FilesetStatus::appStoreVppUserNotAssociated:
        return message(t, M4, D10, &N2);
    case FilesetStatus::appStoreVppUserIsRetired:
        return message(t, M5, D10, &N1);
    default:
        unexpected(status);
    }
}

// Tells whether trying again makes sense. An installationError alone gives true, but the same
// status with dependencyIsNotInstallable gives false, since the dependency would still stand in
// the way.
bool isRetryStatus(const FilesetModelBase& fileset)
{
    const FilesetStatus status = fileset.status();
    // Missing licenses, tokens, enrolment or VPP users are not listed: their texts send the user
    // to the administrator or to an invitation instead of asking for another try.
    const bool retryable = status == FilesetStatus::installationError || status == FilesetStatus::invalid
                           || status == FilesetStatus::appStoreFatalError;
    return retryable && !hasDependencyProblem(fileset);
}

// Takes the status model and the two installabilities separately, so a caller can ask about a
// status without having the whole fileset at hand. The status must be one of allErrorStatuses()
// unless a dependency problem applies; otherwise this throws std::logic_error.
QString getInstallationErrorMessage(const FilesetInstallationStatusModel& statusModel,
                                    const std::optional<FilesetInstallability>& installability,
                                    const std::optional<FilesetInstallability>& uninstallability, const Translate& t)
{
    // The order matters when both problems are present: the dependency that can't be installed
    // wins over the dependent that is still installed, as in getErrorMessage().
    if (is(installability, FilesetInstallability::dependencyIsNotInstallable))
        return S1.in(t);
    if (is(uninstallability, FilesetInstallability::dependentIsInstalled))
        return S2.in(t);
    switch (statusModel.status) {
    case FilesetStatus::installationError:
        return S3.in(t);
    case FilesetStatus::uninstallationError:
        return S4.in(t);
    case FilesetStatus::timeout:
        // The timeout status doesn't say which request ran out. A fileset that was installed
        // before it is taken to have been waiting for its uninstallation and gives S5; any other
        // earlier status gives R1.
        return statusModel.statusBeforeRequest == FilesetStatus::installed ? S5.in(t) : R1.in(t);
    case FilesetStatus::appStoreFatalError:
        return S6.in(t);
    case FilesetStatus::appStoreNotEnoughLicenses:
        return S7.in(t);
    case FilesetStatus::appStoreNoVppToken:
        return S8.in(t);
    case FilesetStatus::appStoreAssetNotDeviceAssignable:
        return S9.in(t);
    case FilesetStatus::mdmEnrollmentMissing:
        return S10.in(t);
    case FilesetStatus::invalid:
        return S11.in(t);
    case FilesetStatus::appStoreNoVppUser:
        return S12.in(t);
    case FilesetStatus::appStoreVppUserNotAssociated:
        return S13.in(t);
    case FilesetStatus::appStoreVppUserIsRetired:
        return S14.in(t);
    default:
        unexpected(statusModel.status);
    }
}

// Unpacks the fileset for the overload above, so both give the same text for the same values.
QString getInstallationErrorMessage(const FilesetModelBase& fileset, const Translate& translate)
{
    // Stands in when the fileset has no installation status. S1 and S2 can still be returned then,
    // because they depend on the installabilities alone; otherwise the default status of the model
    // goes through the switch. It is const and shared by all calls.
    static const FilesetInstallationStatusModel none;
    return getInstallationErrorMessage(fileset.installationStatus ? *fileset.installationStatus : none,
                                       fileset.installability, fileset.uninstallability, translate);
}
