#pragma once
// The daemon's only contact with the platform's configuration-profile tool: which
// profiles are installed (per computer, per the daemon's own account, or all), with a
// one-minute cache per level; whether the computer is MDM-enrolled; and installing, removing
// and verifying one profile for the daemon's account, with a small record per installed
// profile in the daemon's user-scope settings store ("user_profiles").
//
// Where the platform has no such tool there are no profiles: every list is empty and an
// installation or removal fails, without a line per call.
//
// Main thread; the caches and the settings store are used without locks. Each tool run blocks
// for up to 30 s.

#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>

namespace HX {

class ProfileHelper {
public:
    using ModelProfileRecord = QPair<gpb_kiosk::ModelProfile, QString>; // record, removal password

    // Profile entries (maps) of the computer level (true) or the daemon's account (false).
    static QVariantList getProfilesList(bool computerLevel);
    static void clearCache();
    static void reloadAllConfigurationProfiles();
    static QVariantList getAllConfigurationProfiles();
    static QStringList getInstalledProfilesForCurrentUser();
    static bool _executeVerifyProfileProcessAsCurrentUser(const QString& identifier);
    static bool verifyProfileForCurrentUser(const QString& identifier, bool logFailure);
    // Runs the tool once; output receives what it printed. A run that failed to start or did
    // not finish in time gives -1, never success.
    static int executeProfileProcessAsCurrentUser(const QString& target, bool remove, QString& output);
    // Empty on success, else why not.
    static QString installProfileForCurrentUser(const gpb_kiosk::ModelProfile& profile, const QString& path);
    static int removeProfileForCurrentUser(const QString& identifier, QString& output);
    static QHash<QString, ModelProfileRecord> loadModelProfiles();
    static ModelProfileRecord loadModelProfile(const QString& identifier);
    static void saveModelProfile(const gpb_kiosk::ModelProfile& profile, const QString& removalPassword);
    static QString profileRemovalPasscode(const QString& path);
    static bool isMDMEnrolled();
    static bool isFDEwithPRKProfileInstalled();

    // Tests only: both caches empty.
    static void resetForTests();

private:
    static std::map<bool, QPair<QDateTime, QVariantList>> ms_cache;
    static QVariantList s_allConfigurationProfiles;
    static bool s_toolMissingLogged;
};

} // namespace HX
