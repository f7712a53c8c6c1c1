#pragma once
// The graphical seat as systemd-logind records it (below the system root, "/run/systemd").
// Linux only: Linux writes no "console" login record, so the active session on seat0 stands
// for the user at the screen.

#include <QString>

#include <optional>

namespace HX {

struct SeatSession {
    QString id;           // logind's name of the session
    QString name;         // the user's short name ("NAME=", or looked up from "UID=")
    QString sessionClass; // "user", "greeter", …
    QString type;         // "x11", "wayland", "tty", …
};

// The active session of seat0; none when there is no seat, no active session, or the session
// id is not a plain name.
std::optional<SeatSession> activeSeat0Session();

} // namespace HX
