#pragma once
// The portal's category lists: the built-in default list, the lookup of a category by name and
// the check of a list received from the server. Also FilesetSyncState, a small record with a
// JSON form. Stateless; any thread.

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QByteArray>
#include <QString>

// Names of the default categories (not translated); the last one is not in the default list.
extern const QString KIOSK_APPLICATIONS;    // "Applications", id 1001
extern const QString KIOSK_UTILITIES;       // "Utilities", 1002
extern const QString KIOSK_SCRIPTS;         // "Scripts", 1003
extern const QString KIOSK_POLICIES;        // "Policies", 1004
extern const QString KIOSK_PROFILES;        // "Profiles", 1005
extern const QString KIOSK_OS_UPDATES;      // "OS Updates", 1006
extern const QString KIOSK_MEDIA;           // "Media", 1007
extern const QString KIOSK_DOCUMENTS;       // "Documents", 1008
extern const QString KIOSK_PACKAGE_UPDATES; // "Package Updates"

class KioskTools {
public:
    KioskTools() = delete;

    // A new list of the eight default categories, top-level, ids 1001 to 1008.
    static gpb_kiosk::KioskCategoryResponse defaultCategoryResponse();
    // The id of the first category whose name equals name exactly; 0 when none does.
    static quint32 findFirstCategoryWithName(const QString& name, const gpb_kiosk::KioskCategoryResponse& response);
    // Every category complete, ids unique, and every chain of parents ending at a top-level
    // category of the list without a cycle. An empty list is valid.
    static bool kioskCategoryResponseIsValid(const gpb_kiosk::KioskCategoryResponse& response);
};

struct FilesetSyncState {
    qint32 status = 0;
    qint32 retryCount = 0;

    // {"retryCount":N,"status":N}
    QByteArray toJson() const;
    // Members read as integers, 0 when absent or not numbers; text that is no JSON object
    // gives status 4 and retry count 0.
    static FilesetSyncState fromJson(const QByteArray& bytes);
};
