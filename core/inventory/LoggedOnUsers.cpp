/*
 * Answers who is logged in at the console and which of those users come from a directory. The
 * login records feed getLogins, on which both the change detection and the identity list are
 * built, while activeUser asks the platform for the single console user. Two pieces of state last
 * for the whole process: the login list seen last and the installed source of the client name.
 * Neither is locked.
 */
#include "core/inventory/LoggedOnUsers.h"

#include "core/foundation/FileSystem.h"

#include "core/foundation/Logger.h"
#include "core/foundation/Utilities.h"
#include "core/inventory/User.h"
#include "core/platform/AccountDatabase.h"
#include "core/platform/PlatformServices.h"

#include <QFile>
#include <QHash>

#include <unistd.h>

namespace HX {
namespace {

QStringList& currentGUILogins()
{
    // Handed out by reference, so setGuiLogins and forgetGuiLoginsForTests work on the same list.
    static QStringList _currentGUILogins;
    return _currentGUILogins;
}

} // namespace

QStringList LoggedOnUsers::getLogins()
{
    QStringList logins;
    for (const auto& [user, line] : Utilities::getLoginsAndTty()) {
        // Terminal and remote sessions have other line names and are dropped here.
        if (QFile::decodeName(line) != QLatin1String("console"))
            continue;
        const QString name = QFile::decodeName(user);
        if (name == QLatin1String("_mbsetupuser"))
            continue;
        logins.append(name);
    }
    return logins;
}

QStringList LoggedOnUsers::loggedOnGUIUsers()
{
    const QStringList logins = getLogins();
    LOG_TRACE("[%1] current logged on users %2", "loggedOnGUIUsers", logins);
    return logins;
}

bool LoggedOnUsers::guiLoginsChanged()
{
    // Asking also stores the new list, so a change is reported once: a second call with the same
    // logins gives false.
    return setGuiLogins(loggedOnGUIUsers());
}

bool LoggedOnUsers::setGuiLogins(const QStringList& logins)
{
    QStringList& stored = currentGUILogins();
    // Order and repeats count: going from one login of a user to two logins of the same user is a
    // change.
    if (logins == stored)
        return false;
    LOG_DEBUG("[%1] Logged in users changed to %2 user(s) list: %3", "setGuiLogins", logins.size(), logins);
    stored = logins;
    return true;
}

void LoggedOnUsers::forgetGuiLoginsForTests()
{
    currentGUILogins().clear();
}

QString LoggedOnUsers::activeUser()
{
    const QString name = platformServices().consoleUserName();
    if (name == QLatin1String("loginwindow"))
        return QString();
    return name;
}

QString LoggedOnUsers::activeLDAPUser()
{
    const QString name = activeUser();
    const User user = User::initWithUsername(name);
    // Without an account record the local-files test below would say "not local" for a name nobody
    // has, so this case ends first.
    if (user.name.isEmpty())
        return QString();
    // Told by where the account lives, not by its number: Linux numbers local users from 1000.
    return accountDatabase().isInLocalFiles(name) ? QString() : name;
}

gpb_server::ClientIdentitySet LoggedOnUsers::getLoggedOnLDAPUsers()
{
    // The first call tests whether a source is installed, the second fetches it and runs it; an
    // empty function must not be called.
    return getLoggedOnLDAPUsers(clientNameSource() ? clientNameSource()() : FileSystem::getThisComputerName());
}

gpb_server::ClientIdentitySet LoggedOnUsers::getLoggedOnLDAPUsers(const QString& clientName)
{
    // Directory accounts are numbered above 1000; one record per login name.
    QHash<QString, User> directoryUsers;
    for (const QString& name : getLogins()) {
        // A user logged in twice appears twice in getLogins; this skips the second account lookup
        // as well as the second record.
        if (directoryUsers.contains(name))
            continue;
        const User user = User::initWithUsername(name);
        // The limit itself is excluded: 1000 is skipped, 1001 is kept.
        if (user.uid <= 1000)
            continue;
        LOG_TRACE("Adding LDAP User: %1", name);
        directoryUsers.insert(name, user);
    }
    gpb_server::ClientIdentitySet set;
    for (const User& user : std::as_const(directoryUsers)) {
        // The identity carries samAccountName, not the login name used as the key, so a user
        // without one has nothing to send.
        if (user.samAccountName.isEmpty())
            continue;
        LOG_DEBUG("[%1] Adding username: %2", "getLoggedOnLDAPUsers", user.samAccountName);
        gpb_server::ClientIdentity* identity = set.add_client();
        identity->set_clientname(clientName.toStdString());
        identity->set_shortname(user.samAccountName.toStdString());
    }
    return set;
}

std::function<QString()>& LoggedOnUsers::clientNameSource()
{
    static std::function<QString()> source;
    return source;
}

QString LoggedOnUsers::currentUser()
{
    // Uses the effective user id, so a process running with another user's rights reports that
    // user.
    return Utilities::getUser(unsigned(::geteuid())).first;
}

} // namespace HX
