/*
 * Words fileset status rows and administration request types for display. The status function
 * chooses between two forms of the shared text for a status and install type, and fills in the
 * percentage itself. For request types, a switch returns fixed phrases, and a type it does not
 * list gets its enum name from the protobuf descriptor, which is empty for an undefined number.
 * Nothing is kept between calls.
 */
#include "core/foundation/AdminTexts.h"

#include "core/foundation/FilesetStatusTexts.h"

#include <QCoreApplication>

QString convertStatusToString(const gpb_server::FilesetStatusData& row)
{
    // Both tests are needed: a download without a percentage gets the plain text, and a percentage
    // left on a row with another status is ignored.
    if (row.status() == kFSDownloading && row.has_percentage())
        return convertStatusToString(row.status(), static_cast<unsigned>(row.install_type()), true)
            .arg(row.percentage(), 2, 10, QLatin1Char('0'));
    // No arg() follows here, so the flag must be false; a text with a marker would show the marker
    // itself.
    return convertStatusToString(row.status(), static_cast<unsigned>(row.install_type()), false);
}

QString toShortString(gpb_server::AdminRequestType type)
{
    // Looks the value up by its number, not by its position in the enum, so gaps in the numbering
    // do no harm. A number without a value gives a null pointer, which the next line turns into an
    // empty string.
    const auto* value = gpb_server::AdminRequestType_descriptor()->FindValueByNumber(static_cast<int>(type));
    return value ? QString::fromStdString(value->name()) : QString();
}

QString toDescription(gpb_server::AdminRequestType type)
{
    // Because of the default label, the compiler's usual warning about unhandled enum values stays
    // silent. A newly added type therefore shows its enum name until someone adds a phrase here.
    switch (type) {
    case gpb_server::HXS_ADMIN_REQUEST_PRE_LOGON_INFO:
        // QStringLiteral builds its data at compile time, so these returns allocate no text, and
        // the phrase stays English whatever translator is installed.
        return QStringLiteral("administrator pre logon information fetch");
    case gpb_server::HXS_ADMIN_REQUEST_LOGON:
        return QStringLiteral("administrator logon");
    case gpb_server::HXS_ADMIN_SET_PREFERENCES:
        return QStringLiteral("set preferences");
    case gpb_server::HXS_ADMIN_SCHEDULE_LDAP_EXTRACT:
        // The lookup happens at call time, so the result follows the translators installed at that
        // moment; without a match the English text comes back. Context and text together form the
        // lookup key, and changing either one loses the existing translations.
        return QCoreApplication::translate("QObject", "schedule LDAP extraction");
    case gpb_server::HXS_ADMIN_REMOTE_WIPE:
        // The type alone does not tell whether the flag is being set or removed, so the phrase
        // names both directions, as the one for locking and unlocking a client does.
        return QCoreApplication::translate("QObject", "set/remove wipe flag");
    case gpb_server::HXS_ADMIN_REVERT_MODEL:
        return QStringLiteral("request to revert model");
    case gpb_server::HXS_ADMIN_REVERT_MODEL_STARTED:
        return QStringLiteral("revert server model start");
    case gpb_server::HXS_ADMIN_SERVER_STATUS:
        return QStringLiteral("server status requested");
    case gpb_server::HXS_ADMIN_GET_LOGFILE:
        return QStringLiteral("request the server's logfile");
    case gpb_server::HXS_NEW_AUTOADD_USERS:
        return QStringLiteral("create new users from auto add");
    case gpb_server::HXS_NEW_USERS:
        return QStringLiteral("create new users from a list");
    case gpb_server::HXS_CHANGE_USER:
        return QStringLiteral("modify a specific user");
    case gpb_server::HXS_DUPLICATE_USER:
        return QStringLiteral("duplicate specific user(s)");
    case gpb_server::HXS_UCG_BATCH_CHANGE_STATE:
        // Only the type is known here, not the request's content, so a batch for one client and a
        // batch for a hundred read the same.
        return QStringLiteral("change client state");
    case gpb_server::HXS_UCG_BATCH_CHANGE_MANAGEMENT_MODE:
        return QStringLiteral("change management mode");
    case gpb_server::HXS_UCG_BATCH_MOVE:
        return QStringLiteral("move clients/groups/clones");
    case gpb_server::HXS_UCG_BATCH_DELETE:
        return QStringLiteral("delete clients/groups/clones");
    case gpb_server::HXS_CLONE_BATCH_CREATE:
        return QStringLiteral("create clone(s) of an existing object(s)");
    case gpb_server::HXS_ASSOCIATION_BATCH_DELETE:
        return QStringLiteral("delete associations");
    case gpb_server::HXS_ASSOCIATION_BATCH_CREATE:
        return QStringLiteral("create new associations");
    case gpb_server::HXS_ASSOCIATION_BATCH_EDIT:
        return QStringLiteral("modify associations");
    case gpb_server::HXS_SUBASSOCIATION_UPDATE:
        return QStringLiteral("update sub-associations");
    // The imaging types share their phrases with the plain association types except for the word
    // "imaging"; keep it, or the two kinds can no longer be told apart.
    case gpb_server::HXS_IMAGING_ASSOCIATION_BATCH_DELETE:
        return QStringLiteral("delete imaging associations");
    case gpb_server::HXS_IMAGING_ASSOCIATION_BATCH_CREATE:
        return QStringLiteral("create new imaging associations");
    case gpb_server::HXS_SET_FILESET_DEPENDENCIES:
        return QStringLiteral("set fileset dependencies");
    case gpb_server::HXS_CHECK_FOR_SMART_FILTER_REBUILD:
        // Capitals vary among the phrases, so code that searches or compares these texts must not
        // count on lower case.
        return QStringLiteral("Smart Filter Check");
    case gpb_server::HXS_EXECUTE_SMART_FILTER_REBUILD_RESULTS:
        return QStringLiteral("execute smart filter rebuild");
    case gpb_server::HXS_MERGE_AUTO_UPDATES_FROM_LDAP:
        return QStringLiteral("merge auto updates from LDAP");
    case gpb_server::HXS_SET_KIOSK_CATEGORIES:
        return QStringLiteral("set kiosk categories");
    case gpb_server::HXS_READ_SMART_FILTER:
        return QStringLiteral("read smart filter data");
    case gpb_server::HXS_REFRESH_SMART_GROUP:
        return QStringLiteral("refresh smart group");
    case gpb_server::HXS_REFRESH_ALL_SMART_GROUPS:
        return QStringLiteral("refresh all smart groups");
    case gpb_server::HXS_CHANGE_CLONE:
        return QStringLiteral("modify a clone object");
    case gpb_server::HXS_NEW_GROUP:
        return QStringLiteral("create a new group");
    case gpb_server::HXS_CHANGE_GROUP:
        return QStringLiteral("modify a group");
    case gpb_server::HXS_DUPLICATE_FILESET:
        return QStringLiteral("duplicate fileset");
    case gpb_server::HXS_NEW_FILESET_GROUP:
        return QStringLiteral("new fileset group");
    case gpb_server::HXS_GET_ALL_FILESETS_AND_GROUPS:
        return QStringLiteral("Get All Filesets");
    case gpb_server::HXS_CREATE_BATCH_FILESET:
        return QStringLiteral("batch create new fileset");
    case gpb_server::HXS_COMPLETE_BATCH_FILESET:
        return QStringLiteral("fileset creation completed");
    case gpb_server::HXS_DELETE_FILESET:
        return QStringLiteral("delete fileset");
    case gpb_server::HXS_DELETE_FILESET_GROUP:
        return QStringLiteral("delete fileset group");
    case gpb_server::HXS_CHANGE_FILESET_OR_GROUP:
        // One type covers filesets and fileset groups alike, and the phrase has to leave open
        // which of them was changed.
        return QStringLiteral("modify a fileset or fileset group");
    case gpb_server::HXS_GET_FILESET_GROUP_INFO:
        return QStringLiteral("get fileset group info");
    case gpb_server::HXS_FILESET_CHANGE_GROUP:
        return QStringLiteral("fileset change group");
    case gpb_server::HXS_FILESET_BATCH_CREATE_FILES_FOLDERS:
        return QStringLiteral("batch creation of files and folder for a fileset");
    case gpb_server::HXS_MERGE_FOLDER_TO_FOLDER:
        return QStringLiteral("Merge Folders");
    case gpb_server::HXS_SET_FILESET_PROPERTIES:
        return QStringLiteral("set fileset properties");
    case gpb_server::HXS_NEW_FOLDER:
        return QStringLiteral("New Folder");
    case gpb_server::HXS_DELETE_FOLDER:
        return QStringLiteral("Delete Folder");
    case gpb_server::HXS_GET_FOLDER_INFO_MULTI:
        return QStringLiteral("get folder info");
    case gpb_server::HXS_FIND_FOLDER_NAME:
        return QStringLiteral("find folder name");
    case gpb_server::HXS_CHANGE_FOLDER:
        return QStringLiteral("change folder");
    case gpb_server::HXS_SET_FOLDER_ATTRIBUTES:
        return QStringLiteral("set folder attributes");
    // The types for several files say "multiple" or "multi-file", while the attribute and
    // verification types further down say "file object". That wording is all that separates the
    // pairs in the shown text.
    case gpb_server::HXS_SET_MULTI_FILE_MODE:
        return QStringLiteral("set attributes for multiple files");
    case gpb_server::HXS_SET_MULTI_FILE_OWNERSHIP:
        return QStringLiteral("set multi-file ownership");
    case gpb_server::HXS_SET_MULTI_FILE_VERIFICATION:
        return QStringLiteral("set multi-file verification");
    case gpb_server::HXS_NEW_FILE:
        return QStringLiteral("new file object");
    case gpb_server::HXS_GET_FILEFORK_DATA:
        return QStringLiteral("get file object data");
    case gpb_server::HXS_DELETE_FILE:
        return QStringLiteral("delete a single file object");
    case gpb_server::HXS_CHANGE_FILE:
        return QStringLiteral("modify a single file object");
    case gpb_server::HXS_MOVE_FILES:
        return QStringLiteral("move files to another parent/fileset");
    case gpb_server::HXS_SET_FILE_ATTRIBUTES:
        return QStringLiteral("set file object attributes");
    case gpb_server::HXS_SET_FILE_VERIFICATION:
        return QStringLiteral("set file object verification");
    case gpb_server::HXS_GET_FILE_INFO_MULTI:
        return QStringLiteral("get file info");
    case gpb_server::HXS_GET_ASSOCIATION_INFO_BATCH:
        return QStringLiteral("Get All Associations");
    case gpb_server::HXS_GET_IMAGING_ASSOCIATION_INFO_BATCH:
        return QStringLiteral("Get All Imaging Associations");
    case gpb_server::HXS_USERADMIN_SET_FILESETS_GROUPS_PERMISSION:
        return QStringLiteral("set filesets/groups permissions");
    case gpb_server::HXS_USERADMIN_SET_CLIENTS_GROUP_PERMISSION:
        return QStringLiteral("set clients/groups admin permissions");
    case gpb_server::HXS_USERADMIN_BATCH_GET_ITEM_PERMISSIONS:
        return QStringLiteral("get items admin permissions");
    case gpb_server::HXS_CURRENTADMIN_BATCH_GET_ITEM_PERMISSIONS:
        // The ending keeps this apart from the item permission request above, whose phrase
        // mentions no connection.
        return QStringLiteral("get item permissions for current admin connection");
    case gpb_server::HXS_ADMIN_GET_MOBILE_FILESET_REPORT_KEYS:
        // The text says iOS where the enum name says mobile. Rewording it to match would also
        // change the translation key.
        return QCoreApplication::translate("QObject", "get iOS fileset report");
    case gpb_server::HXS_ADD_AUTO_ENROLL_EVAL_SMART_GROUPS:
        return QCoreApplication::translate("QObject", "schedule evaluation of smart groups after an auto enrollment");
    case gpb_server::HXS_CONVERT_SG_TO_STANDARD:
        return QStringLiteral("convert smart group to standard group");
    case gpb_server::HXS_RESTART_WEB_SERVICES:
        return QStringLiteral("restart MDM apache server");
    case gpb_server::HXS_SERVER_LOCK_UNLOCK_CLIENT:
        return QStringLiteral("lock/unlock client");
    case gpb_server::HXS_CLEAR_FILESET_STATUS_FOR_CLIENT_ID:
        return QStringLiteral("clear fileset status");
    case gpb_server::HXS_SERVER_GET_ALL_FILESET_CLIENT_STATS:
        // One of five phrases that go through translate(); with a translator installed, these can
        // appear in another language while the others remain English.
        return QCoreApplication::translate("QObject", "get fileset report");
    case gpb_server::HXS_SERVER_GET_ALL_CLIENT_STATS:
        return QStringLiteral("get all client statistics");
    case gpb_server::HXS_SERVER_GET_SHORT_USER_STATS:
        return QStringLiteral("get 'short' user stats from server");
    case gpb_server::HXS_SERVER_GET_USER_STATS:
        return QStringLiteral("get user stats from server");
    // Leaves the switch for the fallback below; a number cast to the enum type without a matching
    // value ends up here too.
    default:
        break;
    }
    // A defined type without a phrase shows its identifier from the enum. An undefined number
    // gives an empty string, so a caller must be ready for an empty description.
    return toShortString(type);
}
