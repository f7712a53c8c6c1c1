#pragma once
// The preferences part of audit entries. The audit log is read by people, so the credentials
// that server preferences hold never go into it: each one is emptied rather than removed, so a
// required field stays set and the record stays complete.

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QString>

namespace HX {

// Empties, in place, every credential of the preferences that is set: the bind password of each
// directory server, the password of each proxy entry, the shared secrets of the MDM service, of
// the inventory service and of each imaging appliance, and the private key of the bus settings.
// Absent fields stay absent; nothing else changes.
void blankPreferenceSecrets(gpb_server::Preferences& prefs);

// The preferences view of an audit entry, with its credentials emptied. Empty group texts leave
// the group fields unset.
gpb_server::AuditPreferences makeAuditPreferences(const gpb_server::Preferences& prefs,
                                                  const QString& desktopGroup,
                                                  const QString& mobileGroup);

// Empties the credentials of both preferences views of an entry built elsewhere; meant as the
// last step before an entry is stored or sent.
void blankAuditSecrets(gpb_server::AuditChangePacket& entry);

} // namespace HX
