#pragma once
// What the inventory scanners read from parts of the daemon that are built on their own: the
// server connection's permission, lock and upstream answers, the portal link's user logins,
// the policy records, the MDM enrolment, the catalog's list of installed filesets and the
// installed applications. Each part installs its answers here once it exists (start-up, before
// the inventory manager makes its scanners) and forwards its change signals to the signals
// below; until then every answer is "nothing known": no permission, not locked, no upstream,
// empty lists, not enrolled.
//
// One process-wide object living on the main thread. The answers are installed before any scan
// starts and not changed while scans run: pooled scans call them from a pool thread, so an
// installed answer must be safe there (upstream and installedApplications are read that way).

#include "model/HXIApplication.h"
#include "model/HXIFileset.h"
#include "model/HXIPolicy.h"
#include "model/HXIUserLogin.h"
#include "model/JsonObjectList.h"

#include <QObject>
#include <QString>

#include <functional>

class QFutureWatcherBase;

namespace HX {

struct UpstreamState {
    QString host;
    quint16 port = 0;
    QString messagingUpstream; // empty while the messaging connection is down
};

class InventorySources : public QObject {
    Q_OBJECT
public:
    static InventorySources* instance();

    // Server connection: whether the server allows the collection of user data.
    std::function<bool()> allowedUserDataCollection;
    // Server connection: its last logon or tickle answer allowed this client.
    std::function<bool()> lastAllowed;
    // Server connection: the current upstream, as one consistent copy.
    std::function<UpstreamState()> upstream;
    // Portal link: its stored user logins, currently logged-in users first (earliest login
    // first), then the others (latest logout first); empty while collection is not allowed.
    std::function<JsonObjectList<HXIUserLogin>()> userLoginListSortedByLoginTime;
    // Portal link: stores its login list (or removes the stored copy).
    std::function<void()> saveUserLogins;
    // Policy manager: the records of the active policies.
    std::function<JsonObjectList<HXIPolicy>()> policyInfo;
    // Profiles: a configuration profile of the product's MDM is installed.
    std::function<bool()> isMDMEnrolled;
    // Catalog: the installed fileset revisions for the inventory.
    std::function<JsonObjectList<HXIFileset>()> filesetsForInventory;
    // Installers: one record per installed application; stops early once the watcher (may be
    // null) reports cancellation.
    std::function<JsonObjectList<HXIApplication>(QFutureWatcherBase*)> installedApplications;

    // Every answer back to its default: "nothing known", except the installed applications,
    // which the installers answer from the application bundle query.
    void resetToDefaults();

Q_SIGNALS:
    // Portal link: its stored user logins changed.
    void loggedInUserDataChanged();
    // Server connection: the lock state changed.
    void lockStatusChanged(bool locked);
    // Policy manager: a new policy was taken over.
    void policyChanged();

private:
    InventorySources();
};

} // namespace HX
