#pragma once
// What a fileset status, or a work-list result code of the same number space, means to the work
// list: whether a held revision in that status may be downloaded or activated or counts as
// installed already, how long a failed action waits before it is tried again, what the failure
// does to the fileset's other actions, and the status's kinds. One table (StatusMeaning.cpp)
// instead of a switch in each place that asks; a code it does not list has the defaults below.
// Pure; any thread.

#include <QtGlobal>

#include <cstdint>

namespace HX {

struct StatusMeaning {
    enum class Activation : std::uint8_t {
        no,
        yes,
        // An installed revision is activated again when an update waits for it.
        whenUpdateAvailable,
    };
    enum class Installed : std::uint8_t {
        no,
        unlessUpdateAvailable,
        // A store app: by its link type and whether the Mac is enrolled.
        byAppLink,
        yes,
    };
    // What a failed action does beyond storing the status and waiting retryDelay.
    enum class Failure : std::uint8_t {
        // Its fileset's next actions wait the delay; a failed activation that can start from
        // nothing leaves the list.
        retryLater,
        // Every action of the fileset goes and the revision moves to the requirement failures.
        requirementsNotMet,
        // The action goes (no app-licence user or invitation).
        licenceRefused,
        // Every action of the fileset goes, for good (a script or the OS asked so).
        willNotRetry,
        // The revision waits for the user's logout.
        waitForLogout,
        // The action waits for a relay; passive and delete actions wait with it.
        waitForRelay,
        // The fileset or a dependency is not on the server: its actions go.
        notOnServer,
        // The activation waits for a higher-ranked revision.
        waitForHigherPriority,
        // A profile could not be installed: the fileset's actions go.
        profileFailed,
    };

    qint32 retryDelay = 120; // seconds
    Failure failure = Failure::retryLater;
    bool mayDownload = false;
    Activation mayActivate = Activation::no;
    Installed installed = Installed::no;
    // A restart installation whose action ends with this code has failed.
    bool endsRestartInstall = true;
    // The revision counts as active whatever its files' flag says.
    bool countsAsActive = false;
    // An app-licence error of the revision.
    bool licenceError = false;
    // The licence step is done with the revision: no new association is asked for.
    bool settlesLicence = false;
    // The revision failed its requirements, and is not held while so.
    bool failedRequirement = false;
};

// The meaning of code; the defaults for a code without a row.
const StatusMeaning& statusMeaning(int code);

} // namespace HX
