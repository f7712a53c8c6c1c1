/*
 * Gives each fixed bus name one definition, and declares builders for the names that contain an id
 * or a name. Subjects, streams and keys are byte arrays, the form in which Message, the
 * subscriptions and the key-value classes take them; bucket names, host names and JSON-style keys
 * are QStrings. The texts are a contract between separate programs: one changed on one side only
 * raises no error, its messages simply stop arriving. Subjects are matched by whole tokens between
 * dots, so the position of each dot decides which wildcard subscriptions see a message.
 */
#pragma once
// The names the device and the server meet by on the message bus: subjects, streams,
// consumers, the server's key-value bucket and keys, ports and the TLS host names of the
// bus nodes, and the keys of the user-notification store. Both sides of the bus share this
// vocabulary, so the server's and the administration side's names are here too.
//
// Inline constants: initialised before any user in a translation unit that includes this.

#include "core/foundation/ucgid_t.h"

#include <QByteArray>
#include <QString>

namespace msg {

// --- used by the daemon
inline const QByteArray kTopicServerClientRequest = QByteArrayLiteral("client.server.client_request");
// The second token is "server", not an id, so a device's own subscription, such as "client.42.>",
// does not match this subject or the one above.
inline const QByteArray kTopicHttpsFilesetMetadataRequest = QByteArrayLiteral("client.server.https_filesets.metadata");
inline const QByteArray kTopicLightCRLChanged = QByteArrayLiteral("light_crl_changed");
// A stream name for subscribeToStream, not a subject. Stream names may not contain dots, hence the
// hyphens.
inline const QByteArray kUserNotificationStream = QByteArrayLiteral("user-notifications-stream");
// The bucket to pass to createKeyValueReader or createKeyValueWriter; the kServer...Key constants
// below are keys for readKey, watchKey and store.
inline const QString kServerBucketName = QStringLiteral("HalvexServer");
inline const QByteArray kServerRequestReplyPublicKey = QByteArrayLiteral("request_reply.public_key");
inline const QByteArray kServerAutopkgDataKey = QByteArrayLiteral("autopkg_data");
// A key of its own beside "autopkg_data": reading or watching one says nothing about the other.
inline const QByteArray kServerAutopkgCompressedDataKey = QByteArrayLiteral("autopkg_data_zstd");
inline const QByteArray kServerAutopkgCatalogKey = QByteArrayLiteral("autopkg_catalog");
// The port depends on the kind of node, although both kinds present the same shared host name
// below. Choose the port by the node being connected to, not by its TLS name.
inline constexpr int kNatsServerPort = 20022;
inline constexpr int kNatsDravikPort = 20026;

// TLS host names of the bus nodes: settings of the product's own domain.
// Every serving node (server or relay) presents this one; the device expects it.
inline const QString kDravikOrServerHostname = QStringLiteral("nats.halvex.internal");
// This name and the next tell the two kinds of node apart, which the shared name above cannot do.
inline const QString kDravikHostName = QStringLiteral("dravik.halvex.internal");
inline const QString kServerHostName = QStringLiteral("server.halvex.internal");
// The name device certificates carry on the bus.
inline const QString kClientHostName = QStringLiteral("client.halvex.internal");

// --- server and administration side
inline const QByteArray kTopicClientConflictResolved = QByteArrayLiteral("client.conflict_resolved");

inline const QByteArray kTopicServerChangePackets = QByteArrayLiteral("server.change_packets");
inline const QByteArray kTopicServerUpdateModelStarted = QByteArrayLiteral("server.update_model_started");
inline const QByteArray kTopicServerUpdateModelFinished = QByteArrayLiteral("server.update_model_finished");
inline const QByteArray kTopicServerUpdateModelStatus = QByteArrayLiteral("server.update_model_status");
// A separate token, not a continuation of "server.update_model_finished": a subscriber to that
// subject does not receive this one, because matching is not by text prefix.
inline const QByteArray kTopicServerUpdateModelFilesetsBuildFinished = QByteArrayLiteral("server.update_model_finished_filesets_build");
// Shares its first two tokens with the start and cancel subjects below, so "server.ut_upload.*"
// receives the status messages together with both actions.
inline const QByteArray kTopicServerUTUploadStatus = QByteArrayLiteral("server.ut_upload.status");
inline const QByteArray kTopicServerMDMConfigurationChanged = QByteArrayLiteral("server.mdm_config_changed");
inline const QByteArray kTopicServerRevertModel = QByteArrayLiteral("server.revert_model");
inline const QByteArray kTopicServerClientCertificateAdded = QByteArrayLiteral("server.client_certificate.added");
inline const QByteArray kTopicServerClientCertificateRevoked = QByteArrayLiteral("server.client_certificate.revoked");
// The constant's name and its text differ; on the bus only "server.client.added_updated" counts,
// so search for that text when tracing messages.
inline const QByteArray kTopicServerClientPendingChanged = QByteArrayLiteral("server.client.added_updated");
inline const QByteArray kTopicServerFilterDataChanged = QByteArrayLiteral("server.server_filter_data_changed");
inline const QByteArray kTopicServerActionRefreshAllSmartGroups = QByteArrayLiteral("server.refresh_all_smart_groups");
inline const QByteArray kTopicServerActionRefreshSmartGroup = QByteArrayLiteral("server.refresh_smart_group");
inline const QByteArray kTopicServerActionRestartNats = QByteArrayLiteral("server.restart_nats");
inline const QByteArray kTopicServerActionUTUploadStart = QByteArrayLiteral("server.ut_upload.start");
inline const QByteArray kTopicServerActionUTUploadCancel = QByteArrayLiteral("server.ut_upload.cancel");
// Lies under "server.", while the metadata request for the same filesets lies under
// "client.server."; no single subscription below one of these roots covers both.
inline const QByteArray kTopicHttpsFilesetFinished = QByteArrayLiteral("server.https_filesets.finished");

inline const QByteArray kTopicInventoryClientListChanged = QByteArrayLiteral("inventory.client_list_changed");
inline const QByteArray kTopicInventoryQueryChanged = QByteArrayLiteral("inventory.inventory_query_changed");

// This group mixes reports of a change ("..._changed") with orders to act ("set_...",
// "verify_..."). A subscription to "mdm.>" receives both kinds, so its receiver must tell them
// apart by subject.
inline const QByteArray kTopicAuthUsernameChanged = QByteArrayLiteral("mdm.auth_username_changed");
inline const QByteArray kTopicLDAPUserChanged = QByteArrayLiteral("mdm.ldap_user_changed");
inline const QByteArray kTopicSetAutoAdminPassword = QByteArrayLiteral("mdm.set_auto_admin_password");
inline const QByteArray kTopicSetFirmwarePassword = QByteArrayLiteral("mdm.set_firmware_password");
inline const QByteArray kTopicVerifyFirmwarePassword = QByteArrayLiteral("mdm.verify_firmware_password");
inline const QByteArray kTopicCustomFieldsChanged = QByteArrayLiteral("mdm.custom_fields_changed");
inline const QByteArray kTopicCustomFieldUsagesChanged = QByteArrayLiteral("mdm.custom_field_usages_changed");
inline const QByteArray kTopicCustomPackageStatusChanged = QByteArrayLiteral("mdm.custom_package_status_changed");
inline const QByteArray kTopicFv2DeviceChanged = QByteArrayLiteral("mdm.fv2_device_changed");
// The text speaks of the locked status, which is narrower than the constant's name.
inline const QByteArray kTopicClientStateChanged = QByteArrayLiteral("mdm.client_locked_status_changed");
inline const QByteArray kTopicSetRecoveryLock = QByteArrayLiteral("mdm.set_recovery_lock");
inline const QByteArray kTopicVerifyRecoveryLock = QByteArrayLiteral("mdm.verify_recovery_lock");
inline const QByteArray kTopicAxMDeviceListChanged = QByteArrayLiteral("mdm.axm_device_list_changed");

inline const QByteArray kTopicAuthUserLogin = QByteArrayLiteral("auth.user.login");
inline const QByteArray kTopicAuthUserLogout = QByteArrayLiteral("auth.user.logout");
// The token is the singular "user", as in the two subjects above, so "auth.user.*" covers all
// three.
inline const QByteArray kTopicAuthUsersChanged = QByteArrayLiteral("auth.user.changed");

inline const QByteArray kTopicFilesetsReinstall = QByteArrayLiteral("filesets.reinstall");
inline const QByteArray kTopicFilesetsRevisionsChanged = QByteArrayLiteral("filesets.revisions_changed");
// Has no "filesets." root, unlike the two above: a subscription to "filesets.>" misses it and it
// must be subscribed by itself.
inline const QByteArray kTopicFilesetChanged = QByteArrayLiteral("fileset_changed");

inline const QByteArray kTopicApiVPPTokenAccessChanged = QByteArrayLiteral("api.vpp_token_access_changed");
inline const QByteArray kTopicApiVPPUsersChanged = QByteArrayLiteral("api.vpp_users_changed");
inline const QByteArray kTopicApiAuditLog = QByteArrayLiteral("api.auditlog");
// Belongs to the "api." root although the constant's name does not say so; the same holds for the
// next one.
inline const QByteArray kTopicContentPackImported = QByteArrayLiteral("api.content_pack_imported");
inline const QByteArray kTopicVPPV2NotificationsChecked = QByteArrayLiteral("api.vppv2_notifications_checked");

// This subject and the next are single tokens. In particular "server.>" does not match
// "server_cert_renewed", as an underscore separates no tokens.
inline const QByteArray kTopicCompleteCRLChanged = QByteArrayLiteral("crl_changed");
inline const QByteArray kTopicServerCertRenewed = QByteArrayLiteral("server_cert_renewed");
inline const QByteArray kTopicDravikCSRCreated = QByteArrayLiteral("hxauth.dravik_csr_created");

inline const QByteArray kTopicEMMEnterpriseCreated = QByteArrayLiteral("emm.enterprise_created");
inline const QByteArray kTopicEMMEnterpriseDeleted = QByteArrayLiteral("emm.enterprise_deleted");
inline const QByteArray kTopicEMMServiceAccountModified = QByteArrayLiteral("emm.service_account_modified");
inline const QByteArray kTopicEMMNewUpstreamDevices = QByteArrayLiteral("emm.new_upstream_devices");

inline const QByteArray kTopicRestrictionStarted = QByteArrayLiteral("restrictions.operation_started");
inline const QByteArray kTopicRestrictionStopped = QByteArrayLiteral("restrictions.operation_stopped");

// Not the parent of the per-user subjects: kAdminNotificationsForUser(7) gives
// "admin_notifications.7.changed", which a subscriber to this subject does not receive.
// "admin_notifications.*" matches only this one, "admin_notifications.>" matches both.
inline const QByteArray kAdminNotifications = QByteArrayLiteral("admin_notifications.changed");

// The sync subjects have three tokens and the service-account ones two, so "chromebooks.*"
// receives only the latter; "chromebooks.>" is needed for all four.
inline const QByteArray kTopicChromebooksSyncStarted = QByteArrayLiteral("chromebooks.account_sync.started");
inline const QByteArray kTopicChromebooksSyncFinished = QByteArrayLiteral("chromebooks.account_sync.finished");
inline const QByteArray kTopicChromebooksServiceAccountSet = QByteArrayLiteral("chromebooks.service_account_set");
inline const QByteArray kTopicChromebooksServiceAccountCleared = QByteArrayLiteral("chromebooks.service_account_cleared");

inline const QByteArray kTopicOAuthAuthorizationCompleted = QByteArrayLiteral("oauth.authorization.completed");

// Another stream name, hyphenated like the user-notification stream, and not usable as a subject
// in its place.
inline const QByteArray kModelUpdateStream = QByteArrayLiteral("model-update-stream");
inline const QByteArray kServerFilesetsSyncProgress = QByteArrayLiteral("filesets_sync_progress");
inline const QString kOptionsServersKey = QStringLiteral("servers");
inline const QString kOptionsTlsHostnameKey = QStringLiteral("tls_hostname");

// --- subject builders; they neither validate nor escape their inputs
QByteArray clientSubject(ucgid_t id);
// Depends on the id alone, so a device arrives at the same consumer name on every run.
QByteArray clientStreamConsumer(ucgid_t id);
// A dot inside the name adds a token: "a.b" gives "dravik.a.b", which "dravik.*" no longer
// matches. The two builders below append their suffix to this result and inherit that.
QByteArray dravikTopic(const QString& name);
QByteArray dravikCertificateChangeTopic(const QString& name);
QByteArray dravikUpgradeTopic(const QString& name);
// The dot is added here, so the prefix must come without a trailing one; an empty prefix would
// leave an empty first token, which is no valid subject.
QByteArray clientTopicForFirmwareCommands(const QByteArray& prefix, const QString& name);
// A function despite its constant-like name.
QByteArray kAdminNotificationsForUser(unsigned int userId);

} // namespace msg

namespace notifications {

// These are names within stored data: after a rename, entries written under the old text are no
// longer found. Note that this plural key and the singular "message" below differ by one letter.
inline const QString messagesKey = QStringLiteral("messages");
inline const QString messageIdKey = QStringLiteral("message_id");
// Separate from "message_id" above; the two keys are not interchangeable when looking up a
// message.
inline const QString messageUUIDKey = QStringLiteral("message_uuid");
inline const QString messageKey = QStringLiteral("message");
inline const QString expiresAtKey = QStringLiteral("expires_at");
inline const QString ackedUsersKey = QStringLiteral("acked_users");
inline const QString nextMessageIdKey = QStringLiteral("next_message_id");

} // namespace notifications
