/*
 * Judges the two links from the current ServerApi state and picks the matching text in the user's
 * language. Nothing is stored, so each call reflects the moment it is made. Dialog and banner
 * share the client and server texts and differ in how they choose: the dialog reads the live
 * state, the banner takes a status handed in.
 */
#include "portal/src/screens/ConnectionCheck.h"

namespace ConnectionCheck {

bool isFullyConnected(const ServerApi& api)
{
    const auto& state = api.controllerState();
    // No state yet counts as not connected; the null test has to come before the state is read.
    return state && state->connected == true && api.socketConnected();
}

QString clientMessage(const Translate& t)
{
    return t.choose(QStringLiteral("Connection to the client failed. Please contact your admin."),
                    QStringLiteral("Die Verbindung zum Klienten ist fehlgeschlagen. Bitte kontaktieren Sie Ihren Administrator."),
                    QStringLiteral("Connexion au client impossible. Veuillez contacter votre administrateur."));
}

QString serverMessage(const Translate& t)
{
    return t.choose(
        QStringLiteral("Connection to the server failed. Please check your internet connection or contact your admin."),
        QStringLiteral("Die Verbindung zum Server ist fehlgeschlagen. Bitte überprüfen Sie Ihre Internetverbindung oder "
                       "kontaktieren Sie Ihren Administrator."),
        QStringLiteral("Connexion au serveur impossible. Veuillez vérifier votre connexion internet ou contacter votre "
                       "administrateur."));
}

QString modalTitle(const Translate& t)
{
    return t.choose(QStringLiteral("Connection Error"), QStringLiteral("Verbindungsfehler"),
                    QStringLiteral("Erreur de connexion"));
}

QString modalMessage(const ServerApi& api, const Translate& t)
{
    const auto& state = api.controllerState();
    // A device that is not enrolled gets the server message even if its daemon is connected and
    // only the socket is closed.
    const bool clientSide = state && state->enrolled == true && state->connected == true && !api.socketConnected();
    return clientSide ? clientMessage(t) : serverMessage(t);
}

QString bannerMessage(ConnectionStatus status, const Translate& t)
{
    return status == ConnectionStatus::notConnectedToHXCLD ? clientMessage(t) : serverMessage(t);
}

} // namespace ConnectionCheck
