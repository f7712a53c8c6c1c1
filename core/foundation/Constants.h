#pragma once
// The core library's fixed vocabulary: JSON keys, settings keys, template placeholders,
// file names and magic bytes. Each text exists once, is set before main runs and never
// changes, so a key changes in one place only. Read-only: shared by all threads.
//
// Constants that are static members of a class (the HTTP headers of NetworkManager, the
// field types of ComponentField, the permission names of HXIUser, ...) live with that class.

#include <QByteArray>
#include <QString>

// The organisation name under which the system's settings stores live.
#define DEFAULT_ORGANIZATION_NAME "Halvex"

// JSON keys of the server's inventory schema, queries and settings records.
namespace InventoryJsonKeys {
// Component schema.
extern const QString kComponent;
extern const QString kChoices;
extern const QString kColumn;
extern const QString kDescription;
extern const QString kDisplayName;
extern const QString kUnits;
extern const QString kIncompatibleUnits;
extern const QString kUnit;
extern const QString kDefaultUnit;
extern const QString kBaseComponent;
extern const QString kType;
extern const QString kMultiple;
extern const QString kJoinDirection;
extern const QString kPrivate;
extern const QString kIsClientComponent;
extern const QString kIsSubCategory;
extern const QString kParent;
extern const QString kDefaultInQuery;
extern const QString kNullable;
extern const QString kHiddenFields;
extern const QString kUniqueTogether;
extern const QString kPermissions;
extern const QString kAppLabel;
extern const QString kSearchableFields;
extern const QString kViewName;
extern const QString kKey;
extern const QString kOperatorIn;
// Queries and expressions.
extern const QString kExpressions;
extern const QString kCriteria;
extern const QString kFields;
extern const QString kLogic;
extern const QString kName;
extern const QString kOperator;
extern const QString kQualifier;
extern const QString kVersion;
extern const QString kId;
extern const QString kGroup;
extern const QString kFavorite;
extern const QString kDashboardGroupByField;
extern const QString kDashboardCountField;
extern const QString kMainComponent;
extern const QString kOptions;
extern const QString kIncludeArchivedClients;
extern const QString kIncludeFakeLicenses;
extern const QString kNot;
extern const QString kIs;
extern const QString kIsNot;
extern const QString kList;
extern const QString kDefault;
extern const QString kQueryCount;
extern const QString kPOCount;
// Software-licence counts of a fileset.
extern const QString kFilesets;
extern const QString kFilesetId;
extern const QString kFilesetName;
extern const QString kReservedCount;
extern const QString kUsedCount;
extern const QString kOverReserved;
extern const QString kShortageCount;
// Automated-enrollment profile settings.
extern const QString kAwaitDeviceConfigured;
extern const QString kForceFileVaultProfile;
extern const QString kMigrationAssistantConfig;
extern const QString kPlatformSSOProfile;
extern const QString kPlatformSSOPackage;
extern const QString kPlatformSSOPackageRevisionId;
extern const QString kSetupRequiresApproval;
} // namespace InventoryJsonKeys

// E-mail notification settings: key names and provider values only, no credentials.
extern const QString NOTIFICATIONS_HOST_KEY;
extern const QString NOTIFICATIONS_PORT_KEY;
extern const QString NOTIFICATIONS_TLS_KEY;
extern const QString NOTIFICATIONS_NAME_KEY;
extern const QString NOTIFICATIONS_PASSWORD_KEY;
extern const QString NOTIFICATIONS_FROM_KEY;
extern const QString NOTIFICATIONS_PROVIDER_KEY;
extern const QString NOTIFICATIONS_GOOGLE_KEY;
extern const QString NOTIFICATIONS_M365_KEY;
extern const QString NOTIFICATIONS_OAUTH_CLIENT_ID_KEY;
extern const QString NOTIFICATIONS_OAUTH_CLIENT_SECRET_KEY;
extern const QString NOTIFICATIONS_OAUTH_TENANT_ID_KEY;
extern const QString NOTIFICATIONS_OAUTH_HAS_TOKEN_KEY;
extern const QString PROVIDER_SMTP;
extern const QString PROVIDER_GOOGLE;
extern const QString PROVIDER_M365;

// Invitation e-mail templates: map keys and the placeholders replaced in their texts.
namespace HX::C::EmailTemplate {
extern const QString SubjectKey;
extern const QString BodyKey;
extern const QString EMMEnterprise;
extern const QString EMMFRPToken;
extern const QString VppOrganization;
extern const QString InviteUrl;
} // namespace HX::C::EmailTemplate

// Imaging mappings.
extern const QString IMAGE_TYPE_KEY;
extern const QString SERIAL_NUMBER_KEY;
extern const QString MAC_ADDRESS_KEY;
extern const QString FILESET_IDS_KEY;
extern const QString LAST_IMAGE_DATE_KEY;
extern const QString CLIENT_ID_KEY;
extern const QString ENABLED_KEY;

// Core-library names.
// Placeholder file that stands for an empty folder in a fileset container.
extern const QString HX_PLACE_HOLDER;
// Display name of the group that holds LDAP groups.
extern const QString HX_LDAP_GROUPS;
// Local-settings keys of the preferences folder and the export/import folder.
extern const QString HX_PREFERENCES_PATH;
extern const QString HX_EXPORT_IMPORT_PATH;
// The first eight bytes of a binary property list.
extern const QByteArray bplistStart;

namespace hxmorph {
// The built-in default key of the text scrambler (TextHelpers.h). Configuration may set
// another through hxmorph::setScramblerKey; every reader and writer of scrambled values
// must use the same key. Never logged.
extern const QString RAND_STR;
} // namespace hxmorph
