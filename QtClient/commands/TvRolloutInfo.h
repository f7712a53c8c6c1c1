#pragma once
// The rollout record of the TeamViewer remote-control product: the three comma-separated
// fields of its rollout file, with a status the server can act on. Built on the calling thread
// when the server asks; keeps no state.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace HX {

class TvRolloutInfo {
public:
    QString remotecontrol_id; // "r" + the first field
    QString request_id;       // the second field, without its surrounding braces
    QString rollout_key;      // the third field, as it stands
    QString status;           // "ok" or one of the "error_..." texts

    // With the permission from the configuration ("vncManaged" and not "vncPromptClient") and
    // the two TeamViewer folders, below the system root.
    static TvRolloutInfo getRolloutInfo();
    // The first path that opens decides, whatever its content.
    static TvRolloutInfo getRolloutInfo(bool permitted, const QStringList& paths);

    // The three fields only when not empty; "status" always.
    QVariantMap toVariantMap() const;
};

} // namespace HX
