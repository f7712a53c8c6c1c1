/*
 * Defines the strings that Constants.h declares extern. A const object at namespace scope has
 * internal linkage unless an earlier declaration says extern, so this include is what lets other
 * files link to them. A new constant needs both the declaration and the definition, in the same
 * namespace. Static initialisers in other files have no guaranteed order against these, so they
 * should not read them.
 */
#include "core/foundation/Constants.h"

namespace InventoryJsonKeys {
// These texts are matched against JSON, and QString compares case-sensitively by default, so the
// spelling here must equal the key in the data exactly. Changing one makes existing records with
// the old key unreadable through it.
const QString kComponent = QStringLiteral("component");
const QString kChoices = QStringLiteral("choices");
const QString kColumn = QStringLiteral("column");
const QString kDescription = QStringLiteral("description");
const QString kDisplayName = QStringLiteral("display_name");
// Three close neighbours: "units" is the plural key, "unit" a single one and "default_unit" a
// third. Swapping them compiles without a warning, because all are plain QStrings.
const QString kUnits = QStringLiteral("units");
const QString kIncompatibleUnits = QStringLiteral("incompatible_units");
const QString kUnit = QStringLiteral("unit");
const QString kDefaultUnit = QStringLiteral("default_unit");
const QString kBaseComponent = QStringLiteral("base_component");
const QString kType = QStringLiteral("type");
const QString kMultiple = QStringLiteral("multiple");
// The text is just "direction", without the "join" of the constant's name.
const QString kJoinDirection = QStringLiteral("direction");
const QString kPrivate = QStringLiteral("private");
const QString kIsClientComponent = QStringLiteral("is_client_component");
const QString kIsSubCategory = QStringLiteral("is_sub_category");
const QString kParent = QStringLiteral("parent");
const QString kDefaultInQuery = QStringLiteral("default_in_query");
const QString kNullable = QStringLiteral("nullable");
const QString kHiddenFields = QStringLiteral("hidden_fields");
const QString kUniqueTogether = QStringLiteral("unique_together");
const QString kPermissions = QStringLiteral("permissions");
const QString kAppLabel = QStringLiteral("app_label");
// The text differs from the name: searching JSON data for "searchable_fields" will not find this
// key, which is "search_metadata".
const QString kSearchableFields = QStringLiteral("search_metadata");
const QString kViewName = QStringLiteral("view_name");
const QString kKey = QStringLiteral("key");
// An operator's text, used as a value where most of its neighbours are field keys.
const QString kOperatorIn = QStringLiteral("in");

const QString kExpressions = QStringLiteral("expressions");
const QString kCriteria = QStringLiteral("criteria");
const QString kFields = QStringLiteral("fields");
const QString kLogic = QStringLiteral("logic");
// "name" and the "display_name" of kDisplayName are separate keys; one does not stand in for the
// other.
const QString kName = QStringLiteral("name");
const QString kOperator = QStringLiteral("operator");
const QString kQualifier = QStringLiteral("qualifier");
const QString kVersion = QStringLiteral("version");
const QString kId = QStringLiteral("id");
const QString kGroup = QStringLiteral("group");
const QString kFavorite = QStringLiteral("favorite");
const QString kDashboardGroupByField = QStringLiteral("dashboard_group_by_field");
const QString kDashboardCountField = QStringLiteral("dashboard_count_field");
const QString kMainComponent = QStringLiteral("main_component");
const QString kOptions = QStringLiteral("options");
const QString kIncludeArchivedClients = QStringLiteral("include_archived_clients");
const QString kIncludeFakeLicenses = QStringLiteral("include_fake_licenses");
const QString kNot = QStringLiteral("not");
const QString kIs = QStringLiteral("is");
// One word, without a space or underscore, unlike the snake_case keys around it.
const QString kIsNot = QStringLiteral("isnot");
const QString kList = QStringLiteral("list");
const QString kDefault = QStringLiteral("default");
const QString kQueryCount = QStringLiteral("query_count");
const QString kPOCount = QStringLiteral("po_count");

const QString kFilesets = QStringLiteral("filesets");
// Singular, for one fileset; FILESET_IDS_KEY further down is the plural "fileset_ids" of another
// record.
const QString kFilesetId = QStringLiteral("fileset_id");
const QString kFilesetName = QStringLiteral("fileset_name");
const QString kReservedCount = QStringLiteral("reserved_count");
const QString kUsedCount = QStringLiteral("used_count");
const QString kOverReserved = QStringLiteral("over_reserved");
const QString kShortageCount = QStringLiteral("shortage_count");

const QString kAwaitDeviceConfigured = QStringLiteral("await_device_configured");
const QString kForceFileVaultProfile = QStringLiteral("force_file_vault_profile");
const QString kMigrationAssistantConfig = QStringLiteral("migration_assistant_config");
const QString kPlatformSSOProfile = QStringLiteral("platform_sso_profile");
const QString kPlatformSSOPackage = QStringLiteral("platform_sso_package");
const QString kPlatformSSOPackageRevisionId = QStringLiteral("platform_sso_package_revision_id");
const QString kSetupRequiresApproval = QStringLiteral("setup_requires_approval");
} // namespace InventoryJsonKeys

const QString NOTIFICATIONS_HOST_KEY = QStringLiteral("host");
const QString NOTIFICATIONS_PORT_KEY = QStringLiteral("port");
const QString NOTIFICATIONS_TLS_KEY = QStringLiteral("tls");
// The key is "username", although the constant says only NAME.
const QString NOTIFICATIONS_NAME_KEY = QStringLiteral("username");
const QString NOTIFICATIONS_PASSWORD_KEY = QStringLiteral("password");
const QString NOTIFICATIONS_FROM_KEY = QStringLiteral("from");
const QString NOTIFICATIONS_PROVIDER_KEY = QStringLiteral("provider");
// Has the same text as PROVIDER_GOOGLE, as NOTIFICATIONS_M365_KEY has with PROVIDER_M365. This one
// names a key, the other is a value stored under "provider", so keep them apart even though mixing
// them up would work today.
const QString NOTIFICATIONS_GOOGLE_KEY = QStringLiteral("google");
const QString NOTIFICATIONS_M365_KEY = QStringLiteral("m365");
const QString NOTIFICATIONS_OAUTH_CLIENT_ID_KEY = QStringLiteral("client_id");
const QString NOTIFICATIONS_OAUTH_CLIENT_SECRET_KEY = QStringLiteral("client_secret");
const QString NOTIFICATIONS_OAUTH_TENANT_ID_KEY = QStringLiteral("tenant_id");
const QString NOTIFICATIONS_OAUTH_HAS_TOKEN_KEY = QStringLiteral("has_token");
const QString PROVIDER_SMTP = QStringLiteral("smtp");
const QString PROVIDER_GOOGLE = QStringLiteral("google");
const QString PROVIDER_M365 = QStringLiteral("m365");

namespace HX::C::EmailTemplate {
const QString SubjectKey = QStringLiteral("subject");
const QString BodyKey = QStringLiteral("body");
// The braces are part of the placeholder. A replacement must search for the whole
// "{emm_enterprise}"; without the braces it would leave them in the text. SubjectKey and BodyKey
// are map keys and have none.
const QString EMMEnterprise = QStringLiteral("{emm_enterprise}");
const QString EMMFRPToken = QStringLiteral("{emm_frp_token}");
const QString VppOrganization = QStringLiteral("{vpp_organization}");
const QString InviteUrl = QStringLiteral("{invite_url}");
} // namespace HX::C::EmailTemplate

const QString IMAGE_TYPE_KEY = QStringLiteral("image_type");
const QString SERIAL_NUMBER_KEY = QStringLiteral("serial_number");
const QString MAC_ADDRESS_KEY = QStringLiteral("mac_address");
const QString FILESET_IDS_KEY = QStringLiteral("fileset_ids");
const QString LAST_IMAGE_DATE_KEY = QStringLiteral("last_image_date");
// The same text as NOTIFICATIONS_OAUTH_CLIENT_ID_KEY, in a different record; changing one must not
// change the other.
const QString CLIENT_ID_KEY = QStringLiteral("client_id");
const QString ENABLED_KEY = QStringLiteral("enabled");

// The leading dot makes the file hidden on Unix, so a folder listing that skips hidden entries
// misses it.
const QString HX_PLACE_HOLDER = QStringLiteral(".hxplaceholder");
const QString HX_LDAP_GROUPS = QStringLiteral("LDAP Groups");
// This key and the next are camelCase, unlike the JSON keys above; a changed spelling would no
// longer find values already saved in the settings.
const QString HX_PREFERENCES_PATH = QStringLiteral("preferencesPath");
const QString HX_EXPORT_IMPORT_PATH = QStringLiteral("exportImportPath");
// Bytes rather than a QString, for comparing with raw file content before any decoding. It holds
// the magic "bplist" and the format version "00", so a match on all eight bytes also fixes the
// version.
const QByteArray bplistStart = QByteArrayLiteral("bplist00");

namespace hxmorph {
const QString RAND_STR = QStringLiteral("biwnvojzxsbdldjfvcwyqzllqivwopw");
} // namespace hxmorph
