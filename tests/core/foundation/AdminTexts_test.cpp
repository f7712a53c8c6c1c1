/*
 * Checks the texts for a fileset's status and for the types of admin requests. Tables feed inputs
 * to convertStatusToString and toDescription and compare the plain English results, with no
 * translator installed. Two tests then install MarkingTranslator, which puts angle brackets around
 * what it is asked for; this shows which texts go through translation and that the percentage lies
 * inside the translated text. Translators are global to the application, so these tests have to
 * remove theirs before the next one runs.
 */
#include "core/foundation/AdminTexts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <utility>
#include <vector>

namespace {

// Answers every lookup in context "QObject" with a marked copy of the source text.
class MarkingTranslator : public QTranslator {
public:
    // A QTranslator without a loaded catalog counts as empty, and installTranslator returns false
    // for an empty one. Without this override the ASSERT_TRUE on installation would fail.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        // A null string tells Qt that there is no translation here, so the lookup goes on and ends
        // with the source text. Texts looked up in another context therefore stay unmarked.
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(sourceText) + QStringLiteral(">");
    }
};

} // namespace

TEST(AdminTexts, ServerStatusRows)
{
    // One status message and its expected text. The markers keep a field that is not set apart
    // from one set to 0, a difference that matters for the percentage.
    struct Row {
        const char* name;
        // -1000 leaves the status unset; -1 would be a poor marker here, because negative numbers
        // such as -149 are real statuses.
        int status;
        int percentage; // -1: not set
        int installType; // -1: not set
        const char* text;
    };
    // With status 2 the percentage is padded to two digits, so 5 gives 05% and 100 stays as it is;
    // 0 is a value too and gives 00%. Statuses 3 and 4 ignore it: 3 with 40 is just Downloaded.
    // With status 4 the install type chooses the text, where 1 and 2 have their own and 3 falls
    // back to Active. An unset status and the unknown 20 both end as Fileset Error.
    const std::vector<Row> rows = {
        {"download with one-digit percentage", 2, 5, -1, "Downloading: 05%"},
        {"download complete", 2, 100, -1, "Downloading: 100%"},
        {"download at zero", 2, 0, -1, "Downloading: 00%"},
        {"download without percentage", 2, -1, -1, "Downloading"},
        {"percentage on another status", 3, 40, -1, "Downloaded"},
        {"active from the portal", 4, -1, 1, "Installed via Kiosk"},
        {"active as dependency", 4, 50, 2, "Installed as dependency"},
        {"active otherwise", 4, -1, 3, "Active"},
        {"status unset", -1000, -1, -1, "Fileset Error"},
        {"unknown status", 20, -1, -1, "Fileset Error"},
        {"negative status", -149, -1, -1, "Failed CRC Validation"},
    };
    for (const Row& r : rows) {
        // A new message for each row, so no field set for one row is still present in the next.
        gpb_server::FilesetStatusData data;
        if (r.status != -1000)
            data.set_status(r.status);
        if (r.percentage >= 0)
            data.set_percentage(r.percentage);
        if (r.installType >= 0)
            data.set_install_type(r.installType);
        EXPECT_EQ(convertStatusToString(data), QString::fromUtf8(r.text)) << r.name;
    }
}

TEST(AdminTexts, DownloadPercentageIsFilledIntoTheTranslation)
{
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    gpb_server::FilesetStatusData data;
    data.set_status(2);
    data.set_percentage(7);
    // The number and the percent sign stand inside the brackets, so they belong to the translated
    // text and are not appended after it. A translation can then place them where its language
    // needs them.
    EXPECT_EQ(convertStatusToString(data), "<Downloading: 07%>");
    // The check above is an EXPECT, so a failure still reaches this line; a translator left
    // installed would put brackets into the texts of later tests.
    QCoreApplication::removeTranslator(&translator);
}

TEST(AdminTexts, EveryDescribedRequestType)
{
    // The texts are compared to the letter, including uneven capitals such as Smart Filter Check
    // beside set preferences. Only the listed types are checked: a new type without a row goes
    // unnoticed here, so a new description needs its own row. Removing or renaming an enumerator
    // stops this table from compiling.
    const std::vector<std::pair<gpb_server::AdminRequestType, const char*>> rows = {
        {gpb_server::HXS_ADMIN_REQUEST_PRE_LOGON_INFO, "administrator pre logon information fetch"},
        {gpb_server::HXS_ADMIN_REQUEST_LOGON, "administrator logon"},
        {gpb_server::HXS_ADMIN_SET_PREFERENCES, "set preferences"},
        {gpb_server::HXS_ADMIN_SCHEDULE_LDAP_EXTRACT, "schedule LDAP extraction"},
        {gpb_server::HXS_ADMIN_REMOTE_WIPE, "set/remove wipe flag"},
        {gpb_server::HXS_ADMIN_REVERT_MODEL, "request to revert model"},
        {gpb_server::HXS_ADMIN_REVERT_MODEL_STARTED, "revert server model start"},
        {gpb_server::HXS_ADMIN_SERVER_STATUS, "server status requested"},
        {gpb_server::HXS_ADMIN_GET_LOGFILE, "request the server's logfile"},
        {gpb_server::HXS_NEW_AUTOADD_USERS, "create new users from auto add"},
        {gpb_server::HXS_NEW_USERS, "create new users from a list"},
        {gpb_server::HXS_CHANGE_USER, "modify a specific user"},
        {gpb_server::HXS_DUPLICATE_USER, "duplicate specific user(s)"},
        {gpb_server::HXS_UCG_BATCH_CHANGE_STATE, "change client state"},
        {gpb_server::HXS_UCG_BATCH_CHANGE_MANAGEMENT_MODE, "change management mode"},
        {gpb_server::HXS_UCG_BATCH_MOVE, "move clients/groups/clones"},
        {gpb_server::HXS_UCG_BATCH_DELETE, "delete clients/groups/clones"},
        {gpb_server::HXS_CLONE_BATCH_CREATE, "create clone(s) of an existing object(s)"},
        {gpb_server::HXS_ASSOCIATION_BATCH_DELETE, "delete associations"},
        {gpb_server::HXS_ASSOCIATION_BATCH_CREATE, "create new associations"},
        {gpb_server::HXS_ASSOCIATION_BATCH_EDIT, "modify associations"},
        {gpb_server::HXS_SUBASSOCIATION_UPDATE, "update sub-associations"},
        {gpb_server::HXS_IMAGING_ASSOCIATION_BATCH_DELETE, "delete imaging associations"},
        {gpb_server::HXS_IMAGING_ASSOCIATION_BATCH_CREATE, "create new imaging associations"},
        {gpb_server::HXS_SET_FILESET_DEPENDENCIES, "set fileset dependencies"},
        {gpb_server::HXS_CHECK_FOR_SMART_FILTER_REBUILD, "Smart Filter Check"},
        {gpb_server::HXS_EXECUTE_SMART_FILTER_REBUILD_RESULTS, "execute smart filter rebuild"},
        {gpb_server::HXS_MERGE_AUTO_UPDATES_FROM_LDAP, "merge auto updates from LDAP"},
        {gpb_server::HXS_SET_KIOSK_CATEGORIES, "set kiosk categories"},
        {gpb_server::HXS_READ_SMART_FILTER, "read smart filter data"},
        {gpb_server::HXS_REFRESH_SMART_GROUP, "refresh smart group"},
        {gpb_server::HXS_REFRESH_ALL_SMART_GROUPS, "refresh all smart groups"},
        {gpb_server::HXS_CHANGE_CLONE, "modify a clone object"},
        {gpb_server::HXS_NEW_GROUP, "create a new group"},
        {gpb_server::HXS_CHANGE_GROUP, "modify a group"},
        {gpb_server::HXS_DUPLICATE_FILESET, "duplicate fileset"},
        {gpb_server::HXS_NEW_FILESET_GROUP, "new fileset group"},
        {gpb_server::HXS_GET_ALL_FILESETS_AND_GROUPS, "Get All Filesets"},
        {gpb_server::HXS_CREATE_BATCH_FILESET, "batch create new fileset"},
        {gpb_server::HXS_COMPLETE_BATCH_FILESET, "fileset creation completed"},
        {gpb_server::HXS_DELETE_FILESET, "delete fileset"},
        {gpb_server::HXS_DELETE_FILESET_GROUP, "delete fileset group"},
        {gpb_server::HXS_CHANGE_FILESET_OR_GROUP, "modify a fileset or fileset group"},
        {gpb_server::HXS_GET_FILESET_GROUP_INFO, "get fileset group info"},
        {gpb_server::HXS_FILESET_CHANGE_GROUP, "fileset change group"},
        {gpb_server::HXS_FILESET_BATCH_CREATE_FILES_FOLDERS, "batch creation of files and folder for a fileset"},
        {gpb_server::HXS_MERGE_FOLDER_TO_FOLDER, "Merge Folders"},
        {gpb_server::HXS_SET_FILESET_PROPERTIES, "set fileset properties"},
        {gpb_server::HXS_NEW_FOLDER, "New Folder"},
        {gpb_server::HXS_DELETE_FOLDER, "Delete Folder"},
        {gpb_server::HXS_GET_FOLDER_INFO_MULTI, "get folder info"},
        {gpb_server::HXS_FIND_FOLDER_NAME, "find folder name"},
        {gpb_server::HXS_CHANGE_FOLDER, "change folder"},
        {gpb_server::HXS_SET_FOLDER_ATTRIBUTES, "set folder attributes"},
        {gpb_server::HXS_SET_MULTI_FILE_MODE, "set attributes for multiple files"},
        {gpb_server::HXS_SET_MULTI_FILE_OWNERSHIP, "set multi-file ownership"},
        {gpb_server::HXS_SET_MULTI_FILE_VERIFICATION, "set multi-file verification"},
        {gpb_server::HXS_NEW_FILE, "new file object"},
        {gpb_server::HXS_GET_FILEFORK_DATA, "get file object data"},
        {gpb_server::HXS_DELETE_FILE, "delete a single file object"},
        {gpb_server::HXS_CHANGE_FILE, "modify a single file object"},
        {gpb_server::HXS_MOVE_FILES, "move files to another parent/fileset"},
        {gpb_server::HXS_SET_FILE_ATTRIBUTES, "set file object attributes"},
        {gpb_server::HXS_SET_FILE_VERIFICATION, "set file object verification"},
        {gpb_server::HXS_GET_FILE_INFO_MULTI, "get file info"},
        {gpb_server::HXS_GET_ASSOCIATION_INFO_BATCH, "Get All Associations"},
        {gpb_server::HXS_GET_IMAGING_ASSOCIATION_INFO_BATCH, "Get All Imaging Associations"},
        {gpb_server::HXS_USERADMIN_SET_FILESETS_GROUPS_PERMISSION, "set filesets/groups permissions"},
        {gpb_server::HXS_USERADMIN_SET_CLIENTS_GROUP_PERMISSION, "set clients/groups admin permissions"},
        {gpb_server::HXS_USERADMIN_BATCH_GET_ITEM_PERMISSIONS, "get items admin permissions"},
        {gpb_server::HXS_CURRENTADMIN_BATCH_GET_ITEM_PERMISSIONS, "get item permissions for current admin connection"},
        {gpb_server::HXS_ADMIN_GET_MOBILE_FILESET_REPORT_KEYS, "get iOS fileset report"},
        {gpb_server::HXS_ADD_AUTO_ENROLL_EVAL_SMART_GROUPS, "schedule evaluation of smart groups after an auto enrollment"},
        {gpb_server::HXS_CONVERT_SG_TO_STANDARD, "convert smart group to standard group"},
        {gpb_server::HXS_RESTART_WEB_SERVICES, "restart MDM apache server"},
        {gpb_server::HXS_SERVER_LOCK_UNLOCK_CLIENT, "lock/unlock client"},
        {gpb_server::HXS_CLEAR_FILESET_STATUS_FOR_CLIENT_ID, "clear fileset status"},
        {gpb_server::HXS_SERVER_GET_ALL_FILESET_CLIENT_STATS, "get fileset report"},
        {gpb_server::HXS_SERVER_GET_ALL_CLIENT_STATS, "get all client statistics"},
        {gpb_server::HXS_SERVER_GET_SHORT_USER_STATS, "get 'short' user stats from server"},
        {gpb_server::HXS_SERVER_GET_USER_STATS, "get user stats from server"},
    };
    // toShortString names the type in a failure message, which tells the rows apart in a table of
    // this length.
    for (const auto& [type, text] : rows)
        EXPECT_EQ(toDescription(type), QString::fromUtf8(text)) << toShortString(type).toStdString();
}

// toDescription falls back from the description to the enumerator's name, and from there to an
// empty string when the number belongs to no enumerator. HXS_ADMIN_GET_PREFERENCES takes the first
// step; 999 and -1 take both.
TEST(AdminTexts, TypesWithoutDescriptionGiveTheirName)
{
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_GET_PREFERENCES), "HXS_ADMIN_GET_PREFERENCES");
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_NO_REQUEST), "HXS_ADMIN_NO_REQUEST");
    EXPECT_EQ(toDescription(gpb_server::HXS_RESTART_GRAFANA_SERVICE), "HXS_RESTART_GRAFANA_SERVICE");
    EXPECT_EQ(toDescription(static_cast<gpb_server::AdminRequestType>(999)), "");
    EXPECT_EQ(toDescription(static_cast<gpb_server::AdminRequestType>(-1)), "");
    EXPECT_EQ(toShortString(gpb_server::HXS_ADMIN_REQUEST_LOGON), "HXS_ADMIN_REQUEST_LOGON");
    // A number without a name, such as 13, gives an empty string and not the number as text.
    EXPECT_EQ(toShortString(static_cast<gpb_server::AdminRequestType>(13)), "");
}

// Brackets in a result show that the text was looked up in the context QObject. Five descriptions
// come back marked, while the logon one and the bare name of HXS_ADMIN_GET_PREFERENCES do not, so
// a caller cannot expect every text to follow the user's language.
TEST(AdminTexts, OnlyTheMarkedDescriptionsAreTranslated)
{
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_SCHEDULE_LDAP_EXTRACT), "<schedule LDAP extraction>");
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_REMOTE_WIPE), "<set/remove wipe flag>");
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_GET_MOBILE_FILESET_REPORT_KEYS), "<get iOS fileset report>");
    EXPECT_EQ(toDescription(gpb_server::HXS_ADD_AUTO_ENROLL_EVAL_SMART_GROUPS),
              "<schedule evaluation of smart groups after an auto enrollment>");
    EXPECT_EQ(toDescription(gpb_server::HXS_SERVER_GET_ALL_FILESET_CLIENT_STATS), "<get fileset report>");
    // No brackets, although the translator is installed: this text does not go through the QObject
    // lookup. Making it translatable would add them, and this expectation would have to change
    // with it.
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_REQUEST_LOGON), "administrator logon");
    EXPECT_EQ(toDescription(gpb_server::HXS_ADMIN_GET_PREFERENCES), "HXS_ADMIN_GET_PREFERENCES");
    QCoreApplication::removeTranslator(&translator);
}
