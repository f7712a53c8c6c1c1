/*
 * Empties the credentials in preferences bound for the audit log. blankPreferenceSecrets() works
 * in place; makeAuditPreferences() applies it to a copy, and blankAuditSecrets() to the old and
 * new views of a finished entry. Emptying twice changes nothing, so an entry may pass through
 * both.
 */
#include "core/foundation/AuditRecords.h"

namespace HX {

namespace {
// Keeps presence: a set field stays set (the proxy password is required), an absent one absent.
template <typename Record>
void blankSharedSecret(Record* record)
{
    if (record->has_shared_secret())
        record->set_shared_secret(std::string());
}
} // namespace

// The fields are listed by hand: a credential added to the preferences message is kept until it is
// handled here as well.
void blankPreferenceSecrets(gpb_server::Preferences& prefs)
{
    for (auto& server : *prefs.mutable_ldapserver()) {
        if (server.has_password())
            server.set_password(std::string());
    }
    // The presence test comes first because a mutable_ call creates an absent submessage, and the
    // record would then show settings nobody had set.
    if (prefs.has_proxy_server_credentials()) {
        for (auto& proxy : *prefs.mutable_proxy_server_credentials()->mutable_authentications()) {
            if (proxy.has_password())
                proxy.set_password(std::string());
        }
    }
    if (prefs.has_mdm())
        blankSharedSecret(prefs.mutable_mdm());
    if (prefs.has_inventorysettings())
        blankSharedSecret(prefs.mutable_inventorysettings());
    if (prefs.has_imagingsettings()) {
        for (auto& appliance : *prefs.mutable_imagingsettings()->mutable_items())
            blankSharedSecret(&appliance);
    }
    if (prefs.has_nats_configuration() && prefs.nats_configuration().has_client_private_key())
        prefs.mutable_nats_configuration()->set_client_private_key(std::string());
}

gpb_server::AuditPreferences makeAuditPreferences(const gpb_server::Preferences& prefs,
                                                  const QString& desktopGroup,
                                                  const QString& mobileGroup)
{
    gpb_server::AuditPreferences audit;
    *audit.mutable_prefs() = prefs;
    // Runs on the copy, so the caller's preferences keep their credentials.
    blankPreferenceSecrets(*audit.mutable_prefs());
    if (!desktopGroup.isEmpty())
        audit.set_desktopgroup(desktopGroup.toStdString());
    if (!mobileGroup.isEmpty())
        audit.set_mobilegroup(mobileGroup.toStdString());
    return audit;
}

void blankAuditSecrets(gpb_server::AuditChangePacket& entry)
{
    // Tests both levels, since a view may exist without preferences and mutable_prefs() would add
    // them.
    if (entry.has_oldprefs() && entry.oldprefs().has_prefs())
        blankPreferenceSecrets(*entry.mutable_oldprefs()->mutable_prefs());
    if (entry.has_newprefs() && entry.newprefs().has_prefs())
        blankPreferenceSecrets(*entry.mutable_newprefs()->mutable_prefs());
}

} // namespace HX
