#include "QtClient/inventory/LoginScanner.h"

#include "QtClient/inventory/InventorySources.h"

LoginScanner::LoginScanner(QObject* parent)
    : InventoryScanner(parent)
{
    connect(HX::InventorySources::instance(), &HX::InventorySources::loggedInUserDataChanged, this,
            &InventoryScanner::startScan);
}

bool LoginScanner::runInThread() const
{
    return false;
}

void LoginScanner::slotAllowedUserDataCollectionChanged(bool)
{
    startScan();
}

HXIMacOSClient LoginScanner::runScanner()
{
    HX::InventorySources* sources = HX::InventorySources::instance();
    const JsonObjectList<HXIUserLogin> logins = sources->userLoginListSortedByLoginTime();
    HXIMacOSClient record;
    record.setUser_logins(logins);
    // "SYSTEM" is the portal's own session, not a person.
    QString lastUser;
    for (const HXIUserLogin& login : logins) {
        if (login.getUsername() != QLatin1String("SYSTEM")) {
            lastUser = login.getUsername();
            break;
        }
    }
    record.setLast_logged_in_username(lastUser);
    sources->saveUserLogins();
    return record;
}
