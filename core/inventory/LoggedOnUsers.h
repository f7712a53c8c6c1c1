#pragma once
// Who is using the computer: the graphical (console) logins from the login records, the
// console user, the active directory user and the user running this process.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace HX {

class LoggedOnUsers {
public:
    // Short names of the user-process login records on the line "console", in record order
    // (twice for a user logged in twice), without the setup assistant's "_mbsetupuser".
    static QStringList getLogins();
    static QStringList loggedOnGUIUsers();
    // Whether the console logins differ from those seen by the last call. Main thread only.
    static bool guiLoginsChanged();
    // Stores the list; true when it differs (names and order) from the stored one, which is
    // empty at start. Main thread only.
    static bool setGuiLogins(const QStringList& logins);
    // Tests only: the stored list is empty again.
    static void forgetGuiLoginsForTests();
    // The console user; empty when there is none or the login window is up.
    static QString activeUser();
    // The console user when a directory service supplies the account (it is not in the local
    // account files); empty otherwise.
    static QString activeLDAPUser();
    // The directory users among the console logins (user id above 1000), once each: client
    // name the computer's name, short name the login name.
    // The console users that come from a directory service (UniqueID above 1000) and have an
    // account name there, as identities of the configured client name (from clientNameSource,
    // else the computer's name). The order is not defined.
    static gpb_server::ClientIdentitySet getLoggedOnLDAPUsers();
    static gpb_server::ClientIdentitySet getLoggedOnLDAPUsers(const QString& clientName);
    // The configured client name; the client runtime installs it, tests reset it to empty.
    static std::function<QString()>& clientNameSource();
    // The user this process runs as.
    static QString currentUser();
};

} // namespace HX
