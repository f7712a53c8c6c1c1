/*
 * Gives every permission text a constant, grouped by area, so that code refers to a name the
 * compiler checks instead of typing the text. Each area offers its own set through
 * ALL_PERMISSIONS, and Permissions offers one over all areas under the same method name. The sets
 * are written out by hand: a new permission needs its constant, an entry in the area's set and an
 * entry in the overall set, and nothing reports a forgotten entry.
 */
#pragma once
// The names of the administrator permissions, "hxauth.<area>.<right>", as the server grants
// them. The administrator record carries them as HXIUser::Permissions::<AREA>::<RIGHT>, with
// the set of each area and of all names. Each set is built once, on its first use (the
// static guard makes concurrent first calls wait for one build), and is read-only after.

#include <QSet>
#include <QString>

// Holds static members and nested types only, so no object is needed and a class deriving from it
// gains the names without gaining state.
struct HXIUserPermissionNames {
    // The areas are structs because a namespace cannot be nested in a class. The scope matters:
    // several areas use the same constant name for different texts.
    struct Permissions {
        // The path of a constant mirrors its text in lower case:
        // ACTIVATION_LOCK::CONFIGURE_GLOBAL_ACTIVATION_LOCK is
        // "hxauth.activation_lock.configure_global_activation_lock". The other areas keep to the
        // same pattern, so a name can be found from either side.
        struct ACTIVATION_LOCK {
            // The inline keyword lets the constant be defined in the header, with one object
            // shared by all sources that include it. Without it, a separate definition in one
            // source file would be needed.
            static inline const QString MANAGE_ACTIVATION_LOCK_BYPASS_CODES =
                QStringLiteral("hxauth.activation_lock.manage_activation_lock_bypass_codes");
            static inline const QString CONFIGURE_GLOBAL_ACTIVATION_LOCK =
                QStringLiteral("hxauth.activation_lock.configure_global_activation_lock");

            // The returned reference is to a function-local static, so callers may keep it while
            // the program runs. The set copies the constants on the first call, so that call has
            // to come after they are initialised.
            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{MANAGE_ACTIVATION_LOCK_BYPASS_CODES, CONFIGURE_GLOBAL_ACTIVATION_LOCK};
                return names;
            }
        };
        // MODIFY is a prefix of MODIFY_IMAGING, but set lookups compare whole texts: a set with
        // only "hxauth.associations.modify_imaging" does not contain "hxauth.associations.modify".
        struct ASSOCIATIONS {
            static inline const QString MODIFY = QStringLiteral("hxauth.associations.modify");
            static inline const QString MODIFY_IMAGING = QStringLiteral("hxauth.associations.modify_imaging");
            static inline const QString EXPOSE_ON_DASHBOARD = QStringLiteral("hxauth.associations.expose_on_dashboard");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{MODIFY, MODIFY_IMAGING, EXPOSE_ON_DASHBOARD};
                return names;
            }
        };
        // An area with a single name still has its set, so callers can ask for it in the same way
        // as for larger areas.
        struct DRAVIKS {
            static inline const QString ENROLL_AND_REMOVE = QStringLiteral("hxauth.draviks.enroll_and_remove");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{ENROLL_AND_REMOVE};
                return names;
            }
        };
        // The right to configure the Chromebooks token is not part of this set; it is
        // PREFERENCES::CONFIGURE_CHROMEBOOKS_TOKEN.
        struct CHROME {
            static inline const QString DEPROVISION_CHROMEBOOK = QStringLiteral("hxauth.chrome.deprovision_chromebook");
            static inline const QString MODIFY_CHROMEBOOK = QStringLiteral("hxauth.chrome.modify_chromebook");
            static inline const QString MODIFY_OU = QStringLiteral("hxauth.chrome.modify_ou");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{DEPROVISION_CHROMEBOOK, MODIFY_CHROMEBOOK, MODIFY_OU};
                return names;
            }
        };
        // ACCESS also exists in DASHBOARD with another text, so it has to be written with its
        // area. The right to configure classroom certificates is found in PREFERENCES.
        struct CLASSROOM {
            static inline const QString ACCESS = QStringLiteral("hxauth.classroom.access");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{ACCESS};
                return names;
            }
        };
        // Rights are separate entries even where one sounds wider: holding MODIFY does not put
        // REMOTE_WIPE or SET_PERMISSIONS into a set. Code has to test for the exact right it
        // needs.
        struct CLIENTS {
            static inline const QString MODIFY = QStringLiteral("hxauth.clients.modify");
            // Belongs to the clients area despite its name, so FILESETS::ALL_PERMISSIONS does not
            // contain it.
            static inline const QString CLEAR_FILESET_STATUS = QStringLiteral("hxauth.clients.clear_fileset_status");
            static inline const QString SET_PERMISSIONS = QStringLiteral("hxauth.clients.set_permissions");
            static inline const QString CHANGE_AUTH_USERNAME = QStringLiteral("hxauth.clients.change_auth_username");
            static inline const QString VIEW_LOCATION_INFORMATION =
                QStringLiteral("hxauth.clients.view_location_information");
            static inline const QString TURN_TRACKING_ON_OFF = QStringLiteral("hxauth.clients.turn_tracking_on_off");
            static inline const QString REMOTE_WIPE = QStringLiteral("hxauth.clients.remote_wipe");
            static inline const QString MANAGE_AUTOMATIC_ENROLLMENT =
                QStringLiteral("hxauth.clients.manage_automatic_enrollment");
            static inline const QString SEND_USER_NOTIFICATIONS =
                QStringLiteral("hxauth.clients.send_user_notifications");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                // Inside the struct the unqualified MODIFY means this area's constant, here
                // "hxauth.clients.modify". A constant left out of this list still compiles and is
                // merely missing from the set.
                static const QSet<QString> names{
                    MODIFY, CLEAR_FILESET_STATUS, SET_PERMISSIONS, CHANGE_AUTH_USERNAME, VIEW_LOCATION_INFORMATION,
                    TURN_TRACKING_ON_OFF, REMOTE_WIPE, MANAGE_AUTOMATIC_ENROLLMENT, SEND_USER_NOTIFICATIONS
                };
                return names;
            }
        };
        // Modifying and removing are two names, so a check for MODIFY says nothing about REMOVE.
        struct CUSTOM_FIELDS {
            static inline const QString MODIFY = QStringLiteral("hxauth.custom_fields.modify");
            static inline const QString REMOVE = QStringLiteral("hxauth.custom_fields.remove");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{MODIFY, REMOVE};
                return names;
            }
        };
        // Covers the dashboard itself; the right to expose something on it is
        // ASSOCIATIONS::EXPOSE_ON_DASHBOARD and is not in this set.
        struct DASHBOARD {
            static inline const QString ACCESS = QStringLiteral("hxauth.dashboard.access");
            static inline const QString CONFIGURE = QStringLiteral("hxauth.dashboard.configure");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{ACCESS, CONFIGURE};
                return names;
            }
        };
        // Only the profile rights are here. CONFIGURE_DEP_ACCOUNTS and DOWNLOAD_DEP_CERTIFICATE
        // carry the preferences area in their text and so belong to the set of PREFERENCES.
        struct DEP {
            static inline const QString EDIT_PROFILES = QStringLiteral("hxauth.dep.edit_profiles");
            static inline const QString ASSIGN_PROFILES = QStringLiteral("hxauth.dep.assign_profiles");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{EDIT_PROFILES, ASSIGN_PROFILES};
                return names;
            }
        };
        // MODIFY and SET_PERMISSIONS share their names with constants in CLIENTS but not their
        // texts: "hxauth.filesets.set_permissions" and "hxauth.clients.set_permissions" are two
        // entries in the overall set.
        struct FILESETS {
            static inline const QString MODIFY = QStringLiteral("hxauth.filesets.modify");
            static inline const QString SHOW_FILESET_REPORT = QStringLiteral("hxauth.filesets.show_fileset_report");
            static inline const QString EXPORT_FILESET = QStringLiteral("hxauth.filesets.export_fileset");
            static inline const QString EXPORT_TEMPLATE = QStringLiteral("hxauth.filesets.export_template");
            // Concerns VPP codes; the right for VPP tokens is a different one,
            // PREFERENCES::CONFIGURE_VPP_TOKENS.
            static inline const QString MANAGE_VPP_CODES = QStringLiteral("hxauth.filesets.manage_vpp_codes");
            static inline const QString SET_PERMISSIONS = QStringLiteral("hxauth.filesets.set_permissions");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{
                    MODIFY, SHOW_FILESET_REPORT, EXPORT_FILESET, EXPORT_TEMPLATE, MANAGE_VPP_CODES, SET_PERMISSIONS
                };
                return names;
            }
        };
        // The area name occurs twice in the full text, once as the area and once inside the right.
        // Both occurrences are part of the name that is compared.
        struct FIRMWARE_PASSWORD_RECOVERY_LOCK {
            static inline const QString MANAGE_FIRMWARE_PASSWORD_RECOVERY_LOCK =
                QStringLiteral("hxauth.firmware_password_recovery_lock.manage_firmware_password_recovery_lock");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{MANAGE_FIRMWARE_PASSWORD_RECOVERY_LOCK};
                return names;
            }
        };
        // Configuring and reading keys are independent entries: a set with CONFIGURE alone does
        // not contain READ_KEYS, so code that shows keys has to look for READ_KEYS itself.
        struct FULL_DISK_ENCRYPTION {
            static inline const QString CONFIGURE = QStringLiteral("hxauth.full_disk_encryption.configure");
            static inline const QString READ_KEYS = QStringLiteral("hxauth.full_disk_encryption.read_keys");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{CONFIGURE, READ_KEYS};
                return names;
            }
        };
        // CHANGE_PREFERENCES sits in this area and not in PREFERENCES, so asking for the set of
        // PREFERENCES does not return it.
        struct GENERAL {
            static inline const QString CHANGE_PREFERENCES = QStringLiteral("hxauth.general.change_preferences");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{CHANGE_PREFERENCES};
                return names;
            }
        };
        // The largest area, with thirteen names: ten to configure, one to download and two to
        // upload. It gathers the set-up rights of subjects that have areas of their own, such as
        // CLASSROOM, DEP and SERVER, so a search for all rights on such a subject has to look here
        // as well.
        struct PREFERENCES {
            static inline const QString CONFIGURE_CHROMEBOOKS_TOKEN =
                QStringLiteral("hxauth.preferences.configure_chromebooks_token");
            static inline const QString CONFIGURE_CLASSROOM_CERTIFICATES =
                QStringLiteral("hxauth.preferences.configure_classroom_certificates");
            static inline const QString CONFIGURE_DEP_ACCOUNTS =
                QStringLiteral("hxauth.preferences.configure_dep_accounts");
            static inline const QString CONFIGURE_EMM_DEFAULT_POLICY =
                QStringLiteral("hxauth.preferences.configure_emm_default_policy");
            static inline const QString CONFIGURE_EMM_ENTERPRISE =
                QStringLiteral("hxauth.preferences.configure_emm_enterprise");
            static inline const QString CONFIGURE_GOOGLE_FCM =
                QStringLiteral("hxauth.preferences.configure_google_fcm");
            static inline const QString CONFIGURE_SERVER_SETTINGS =
                QStringLiteral("hxauth.preferences.configure_server_settings");
            static inline const QString CONFIGURE_SIS_SETTINGS =
                QStringLiteral("hxauth.preferences.configure_sis_settings");
            static inline const QString CONFIGURE_USER_ENROLLMENT =
                QStringLiteral("hxauth.preferences.configure_user_enrollment");
            static inline const QString CONFIGURE_VPP_TOKENS =
                QStringLiteral("hxauth.preferences.configure_vpp_tokens");
            static inline const QString DOWNLOAD_DEP_CERTIFICATE =
                QStringLiteral("hxauth.preferences.download_dep_certificate");
            static inline const QString UPLOAD_MDM_CLIENT_PACKAGES =
                QStringLiteral("hxauth.preferences.upload_mdm_client_packages");
            static inline const QString UPLOAD_SERVER_CERTIFICATE =
                QStringLiteral("hxauth.preferences.upload_server_certificate");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{
                    CONFIGURE_CHROMEBOOKS_TOKEN, CONFIGURE_CLASSROOM_CERTIFICATES, CONFIGURE_DEP_ACCOUNTS,
                    CONFIGURE_EMM_DEFAULT_POLICY, CONFIGURE_EMM_ENTERPRISE, CONFIGURE_GOOGLE_FCM,
                    CONFIGURE_SERVER_SETTINGS, CONFIGURE_SIS_SETTINGS, CONFIGURE_USER_ENROLLMENT,
                    CONFIGURE_VPP_TOKENS, DOWNLOAD_DEP_CERTIFICATE, UPLOAD_MDM_CLIENT_PACKAGES,
                    UPLOAD_SERVER_CERTIFICATE
                };
                return names;
            }
        };
        // Updating and reverting the model are separate rights. The server's settings and
        // certificate are not covered here but by CONFIGURE_SERVER_SETTINGS and
        // UPLOAD_SERVER_CERTIFICATE in PREFERENCES.
        struct SERVER {
            static inline const QString UPDATE_MODEL = QStringLiteral("hxauth.server.update_model");
            static inline const QString REVERT_MODEL = QStringLiteral("hxauth.server.revert_model");
            static inline const QString AUDITING = QStringLiteral("hxauth.server.auditing");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{UPDATE_MODEL, REVERT_MODEL, AUDITING};
                return names;
            }
        };
        // MANAGE says nothing about its subject without the area, so write it as
        // SOFTWARE_UPDATE::MANAGE. It does not include CONFIGURE_AUTOMATION.
        struct SOFTWARE_UPDATE {
            static inline const QString MANAGE = QStringLiteral("hxauth.software_update.manage");
            static inline const QString CONFIGURE_AUTOMATION =
                QStringLiteral("hxauth.software_update.configure_automation");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{MANAGE, CONFIGURE_AUTOMATION};
                return names;
            }
        };
        // The right is spelled "access_teamviewer", not plain "access" as in the classroom and
        // dashboard areas, so the text cannot be composed from the area name and a common right.
        struct TEAMVIEWER {
            static inline const QString ACCESS_TEAMVIEWER = QStringLiteral("hxauth.teamviewer.access_teamviewer");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{ACCESS_TEAMVIEWER};
                return names;
            }
        };
        // Changing a client's authentication user name is not in this set; that right is
        // CLIENTS::CHANGE_AUTH_USERNAME.
        struct USERS {
            static inline const QString ADMINISTER = QStringLiteral("hxauth.users.administer");

            static const QSet<QString>& ALL_PERMISSIONS()
            {
                static const QSet<QString> names{ADMINISTER};
                return names;
            }
        };

        // Built from the constants themselves, so asking for it leaves the area sets unbuilt.
        static const QSet<QString>& ALL_PERMISSIONS()
        {
            // Lists 55 names from 18 areas in the order of the structs above, which makes it easy
            // to compare the two. The texts all differ, so the set has 55 entries as well; a text
            // entered twice would be dropped silently. The area prefix is required, since names
            // inside the nested structs are not visible here without it.
            static const QSet<QString> names{
                ACTIVATION_LOCK::MANAGE_ACTIVATION_LOCK_BYPASS_CODES,
                ACTIVATION_LOCK::CONFIGURE_GLOBAL_ACTIVATION_LOCK,
                ASSOCIATIONS::MODIFY,
                ASSOCIATIONS::MODIFY_IMAGING,
                ASSOCIATIONS::EXPOSE_ON_DASHBOARD,
                DRAVIKS::ENROLL_AND_REMOVE,
                CHROME::DEPROVISION_CHROMEBOOK,
                CHROME::MODIFY_CHROMEBOOK,
                CHROME::MODIFY_OU,
                CLASSROOM::ACCESS,
                CLIENTS::MODIFY,
                CLIENTS::CLEAR_FILESET_STATUS,
                CLIENTS::SET_PERMISSIONS,
                CLIENTS::CHANGE_AUTH_USERNAME,
                CLIENTS::VIEW_LOCATION_INFORMATION,
                CLIENTS::TURN_TRACKING_ON_OFF,
                CLIENTS::REMOTE_WIPE,
                CLIENTS::MANAGE_AUTOMATIC_ENROLLMENT,
                CLIENTS::SEND_USER_NOTIFICATIONS,
                CUSTOM_FIELDS::MODIFY,
                CUSTOM_FIELDS::REMOVE,
                DASHBOARD::ACCESS,
                DASHBOARD::CONFIGURE,
                DEP::EDIT_PROFILES,
                DEP::ASSIGN_PROFILES,
                FILESETS::MODIFY,
                FILESETS::SHOW_FILESET_REPORT,
                FILESETS::EXPORT_FILESET,
                FILESETS::EXPORT_TEMPLATE,
                FILESETS::MANAGE_VPP_CODES,
                FILESETS::SET_PERMISSIONS,
                FIRMWARE_PASSWORD_RECOVERY_LOCK::MANAGE_FIRMWARE_PASSWORD_RECOVERY_LOCK,
                FULL_DISK_ENCRYPTION::CONFIGURE,
                FULL_DISK_ENCRYPTION::READ_KEYS,
                GENERAL::CHANGE_PREFERENCES,
                PREFERENCES::CONFIGURE_CHROMEBOOKS_TOKEN,
                PREFERENCES::CONFIGURE_CLASSROOM_CERTIFICATES,
                PREFERENCES::CONFIGURE_DEP_ACCOUNTS,
                PREFERENCES::CONFIGURE_EMM_DEFAULT_POLICY,
                PREFERENCES::CONFIGURE_EMM_ENTERPRISE,
                PREFERENCES::CONFIGURE_GOOGLE_FCM,
                PREFERENCES::CONFIGURE_SERVER_SETTINGS,
                PREFERENCES::CONFIGURE_SIS_SETTINGS,
                PREFERENCES::CONFIGURE_USER_ENROLLMENT,
                PREFERENCES::CONFIGURE_VPP_TOKENS,
                PREFERENCES::DOWNLOAD_DEP_CERTIFICATE,
                PREFERENCES::UPLOAD_MDM_CLIENT_PACKAGES,
                PREFERENCES::UPLOAD_SERVER_CERTIFICATE,
                SERVER::UPDATE_MODEL,
                SERVER::REVERT_MODEL,
                SERVER::AUDITING,
                SOFTWARE_UPDATE::MANAGE,
                SOFTWARE_UPDATE::CONFIGURE_AUTOMATION,
                TEAMVIEWER::ACCESS_TEAMVIEWER,
                USERS::ADMINISTER,
            };
            // A QSet has no fixed order and may iterate differently from one run to the next, so
            // sort the names before showing or storing them as a list.
            return names;
        }
    };
};
