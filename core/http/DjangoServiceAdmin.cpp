// The administration side's endpoints of the management web service, its request-body
// builders and small helpers. Nothing in the daemon calls them.
#include "core/http/DjangoService.h"

#include "core/foundation/GpbBytes.h"
#include "core/foundation/Logger.h"
#include "core/http/UrlParts.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QUrlQuery>

#include <algorithm>
#include <functional>

namespace HX {

namespace {

// Passed explicitly where a request has no body from which a content type could be told.
constexpr const char* kJson = "application/json";
constexpr const char* kOctetStream = "application/octet-stream";

// Judges by the error text alone and ignores the status, unlike is2xx.
bool ok(const NetworkReply& reply)
{
    return reply.errorString.isEmpty();
}

// Looks at the status alone, both ends included: 200 and 299 pass, 199 and 300 do not.
bool is2xx(const NetworkReply& reply)
{
    return reply.status >= 200 && reply.status <= 299;
}

// Wraps the texts one by one so that they can sit in a request map as a list. Order and duplicates
// are kept, and an empty input gives an empty list, not a missing value.
QVariantList textList(const QList<QString>& texts)
{
    QVariantList list;
    list.reserve(texts.size());
    for (const QString& text : texts)
        list.append(text);
    return list;
}

// A file name inside a quoted header parameter: no quote or line break may end it early.
QByteArray quotedFileName(const QString& path)
{
    // Only the last path component is sent, so the local directory stays out of the request.
    QByteArray name = QFileInfo(path).fileName().toUtf8();
    // A quote is percent-encoded and line breaks are dropped: a"b.csv becomes a%22b.csv.
    name.replace('"', "%22").replace('\r', "").replace('\n', "");
    return name;
}

// The name goes into the quoted header as it stands, so callers must pass one without quotes or
// line breaks; those here pass literals.
QHttpPart bytesPart(const QByteArray& name, const QByteArray& bytes, bool octetStream)
{
    QHttpPart part;
    // Text fields carry no content type of their own; only binary parts are marked.
    if (octetStream)
        part.setHeader(QNetworkRequest::ContentTypeHeader, kOctetStream);
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
    part.setBody(bytes);
    return part;
}

// The file streams from disk when the request is sent; the form owns and closes it. False
// (nothing added) when the file cannot be opened.
bool appendFilePart(QHttpMultiPart* form, const QByteArray& name, const QString& path)
{
    // Parented to the form because the part merely borrows the device: the file has to stay open
    // until the form has been sent, and goes when the form is deleted.
    auto* file = new QFile(path, form);
    if (!file->open(QIODevice::ReadOnly)) {
        // Without this the unopened file would hang on the form as a child until the form itself
        // goes.
        delete file;
        return false;
    }
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, kOctetStream);
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"" + name + "\"; filename=\"" + quotedFileName(path) + "\"");
    part.setBodyDevice(file);
    form->append(part);
    return true;
}

// Reads the whole file into memory, so nothing depends on the file once this returns. The
// operation name serves only the log line.
SharedHttpData csvBody(const QString& path, const char* operation)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        LOG_FATAL("[%1] Error opening file %2", operation, path);
    // A file that did not open gives an empty body, still typed as CSV.
    return SharedHttpData(file.isOpen() ? file.readAll() : QByteArray(), "text/csv");
}

} // namespace

// Apple devices, classroom and school data.

bool DjangoService::supportActivationLock(QString identifier)
{
    // The identifier is encoded because it becomes the last part of the path, where a slash or
    // question mark would change the address.
    const NetworkReply reply = blockingGet(QStringLiteral("apple/support_activation_lock/") + encodedUrlPart(identifier));
    // A failed request and an answer of false look the same to the caller.
    return ok(reply) && reply.json.toBool();
}

// Goes out as a POST in spite of the name, with the serialized message as the whole body.
NetworkReply DjangoService::putIOSIcon(const hx_rest_server::IOSIcon& icon)
{
    return blockingPost(QStringLiteral("api/ios_icon/upload"), getBytes(icon), protobufContentType, AdminInfo());
}

NetworkReply DjangoService::setClassroomSettings(const QMap<QString, QVariant>& settings)
{
    return blockingPut(QStringLiteral("apple/classroom/settings"), QVariant(settings), AdminInfo());
}

// Returns without waiting for the answer. The callback is empty, so neither the result nor a
// failure reaches the caller.
void DjangoService::classroomGenerateEducationProfiles()
{
    NetworkManager::post(request(QStringLiteral("apple/classroom/assign_profile"), kJson), this,
                         std::function<void(const NetworkReply&)>([](const NetworkReply&) {}), SharedHttpData());
}

bool DjangoService::classroomCreateOneToOneMapping(ucgid_t id, const QString& sisId)
{
    // The id key is present in both cases: a null id is sent as a null value, not left out and not
    // sent as a number.
    const QVariantMap body{{QStringLiteral("halvex_id"), id.isNull() ? QVariant::fromValue(nullptr) : QVariant(id.id)},
                           {QStringLiteral("sis_id"), sisId}};
    return ok(blockingPost(QStringLiteral("apple/classroom/create_one_to_one_mapping/"), QVariant(body), AdminInfo()));
}

// Sends the two lists side by side under their own keys. They are not paired here, so their
// lengths need not match.
bool DjangoService::classroomCreateCartClassMappings(const QList<QString>& carts, const QList<QString>& classes)
{
    const QVariantMap body{{QStringLiteral("carts"), textList(carts)}, {QStringLiteral("classes"), textList(classes)}};
    return ok(blockingPost(QStringLiteral("apple/classroom/create_cart_class_mapping/"), QVariant(body), AdminInfo()));
}

// Sent without waiting, like classroomGenerateEducationProfiles: the empty callback drops the
// answer.
void DjangoService::sisSetLicenseData(const QMap<QString, QVariant>& data)
{
    put(QStringLiteral("sis/preferences/license_data"), this,
        std::function<void(const NetworkReply&)>([](const NetworkReply&) {}), QVariant(data));
}

// Volume purchase, directory sync.

void DjangoService::triggerSyncLDAP()
{
    // Waits for the request to end but discards the reply, so a failure is not reported. The body
    // is empty, which is why the content type is named.
    blockingPost(QStringLiteral("api/vppv2/trigger_sync_ldap"), QByteArray(), kJson, AdminInfo());
}

NetworkReply DjangoService::setLDAPSyncInterval(int interval)
{
    // The body is the bare number, not a map with a key. The value is passed on without a range
    // check.
    return blockingPut(QStringLiteral("api/ldap_sync_interval"), QVariant(interval), AdminInfo());
}

// Sends the ids as one list and returns those the server names in its answer. As the result is a
// set, repeated ids collapse and the order is lost.
QSet<unsigned int> DjangoService::blockingGetDeviceAssignables(const QList<unsigned int>& ids)
{
    QVariantList body;
    for (unsigned int id : ids)
        body.append(id);
    const NetworkReply reply = blockingPost(QStringLiteral("api/vppv2/device_assignables"), QVariant(body), AdminInfo());
    QSet<unsigned int> assignable;
    if (!ok(reply)) {
        LOG_FATAL("[%1] Error getting DeviceAssignable status: %2", "blockingGetDeviceAssignables", reply.errorMessage());
        // After a failure the set is empty, the same result as when no device is assignable; only
        // the log tells them apart.
        return assignable;
    }
    for (const QVariant& element : reply.json.toList())
        assignable.insert(element.toUInt());
    return assignable;
}

// Android enterprise management.

NetworkReply DjangoService::blockingAutoEnrollEMMDevices(const hx_rest_server::EMMHXAutoEnrolledDevices& devices,
                                                        unsigned int number)
{
    // The number ends the path, so 7 posts to android/emm/auto_enroll_devices/7; the devices
    // travel in the body as a serialized message.
    return blockingPost(QStringLiteral("android/emm/auto_enroll_devices/%1").arg(number), getBytes(devices),
                        protobufContentType, AdminInfo());
}

// True when the server lists at least one enterprise; an empty list and a failed request both give
// false.
bool DjangoService::checkGoogleEnterpriseAvailable()
{
    const NetworkReply reply = blockingGet(QStringLiteral("android/emm/enterprise"));
    return ok(reply) && !reply.json.toList().isEmpty();
}

bool DjangoService::checkEMMServiceAccountEnabled()
{
    const NetworkReply reply = blockingGet(QStringLiteral("android/emm/serviceAccount"));
    if (!ok(reply))
        return false;
    const QVariantList accounts = reply.json.toList();
    // Only the first account counts, and one without a "disabled" key is taken as enabled. An
    // empty list gives false, and testing that first keeps first() from being called on it.
    return !accounts.isEmpty() && !accounts.first().toMap().value(QStringLiteral("disabled"), false).toBool();
}

// Two ways lead to true: the first enterprise is managed by "hxams", or the service account is
// enabled. The second is asked about only when the first does not hold, so a call may cost two
// blocking requests.
bool DjangoService::checkEMMSynchronizationAvailable()
{
    const NetworkReply reply = blockingGet(QStringLiteral("android/emm/enterprise"));
    if (ok(reply)) {
        const QVariantList enterprises = reply.json.toList();
        if (!enterprises.isEmpty()
            && enterprises.first().toMap().value(QStringLiteral("managed_by")).toString() == QLatin1String("hxams"))
            return true;
    }
    // Reached also when the enterprise query failed, so that failure alone does not decide the
    // result.
    return checkEMMServiceAccountEnabled();
}

NetworkReply DjangoService::putBlockingEMMFRPVerificationEmails(const QList<QString>& emails)
{
    // The list is wrapped under a key, while the matching delete names a single address in its
    // path.
    const QVariantMap body{{QStringLiteral("emails_to_verify"), textList(emails)}};
    return blockingPut(QStringLiteral("android/emm/frp_emails"), QVariant(body), AdminInfo());
}

NetworkReply DjangoService::deleteBlockingEMMFRPVerificationEmail(const QString& email)
{
    // Encoded since the address is part of the path here, not of a body.
    return blockingDelete(QStringLiteral("android/emm/frp_emails/") + encodedUrlPart(email));
}

// Chromebooks.

std::optional<bool> DjangoService::checkChromebookServiceAccountConfigured()
{
    const NetworkReply reply = blockingGet(QStringLiteral("chrome/service_account"));
    // Three outcomes: no value when the request failed, false for an empty object, true for one
    // with content. Callers must test for a value before they read the flag.
    if (!ok(reply))
        return std::nullopt;
    return !reply.json.toMap().isEmpty();
}

bool DjangoService::checkChromebookAccountAvailable()
{
    const NetworkReply reply = blockingGet(QStringLiteral("chrome/service_account"));
    // Asks for exactly 200 on top of an empty error text, so another success status such as 204
    // gives false. The content of the answer is not looked at.
    return reply.status == 200 && ok(reply);
}

NetworkReply DjangoService::queueMoveChromebooks(const QList<QVariant>* chromebooks, const QString& newParent)
{
    // A null pointer is allowed and sends an empty list; the key itself is present either way.
    const QVariantMap body{{QStringLiteral("chromebooks"), chromebooks ? QVariantList(*chromebooks) : QVariantList()},
                           {QStringLiteral("newParent"), newParent}};
    return blockingPut(QStringLiteral("chrome/move"), QVariant(body), AdminInfo());
}

QList<QVariant> DjangoService::listPendingChromebookMoves()
{
    const NetworkReply reply = blockingGet(QStringLiteral("chrome/move"));
    // Decided by the status range, not by the error text as in most of these calls. The empty list
    // returned on failure equals that of a server with no pending moves.
    if (!is2xx(reply)) {
        LOG_FATAL("Unable to retrieve list of pending Chromebook moves from server.  Server response (%1): %2",
                  reply.status, reply.errorMessage());
        return {};
    }
    return reply.json.toList();
}

NetworkReply DjangoService::blockingUpdateGSuiteOU(const QMap<QString, QVariant>& ou)
{
    // The map is handed over as the whole body, so its keys must already be the names the server
    // expects.
    return blockingPatch(QStringLiteral("chrome/manage_ous/pending"), QVariant(ou));
}

NetworkReply DjangoService::setChromebooksSyncInterval(int interval)
{
    // A bare number as the body, as in setLDAPSyncInterval.
    return blockingPut(QStringLiteral("chrome/sync-interval"), QVariant(interval), AdminInfo());
}

// Server preferences, organisation, devices and administrators.

NetworkReply DjangoService::setKeyValuePrefs(const QMap<QString, QVariant>& preferences)
{
    return blockingPut(QStringLiteral("api/key_value_preferences"), QVariant(preferences), AdminInfo());
}

void DjangoService::setMDMServerHostPort(const QString& host, int port)
{
    const QVariantMap body{{QStringLiteral("mdm_server_host"), host}, {QStringLiteral("mdm_server_port"), port}};
    // Blocks until the request ends, then drops the reply; a caller that needs the outcome does
    // not get it here.
    blockingPut(QStringLiteral("api/set_mdm_host_and_port"), QVariant(body), AdminInfo());
}

void DjangoService::setIgnoreNotification(bool ignore)
{
    // The flag travels under "mdm_apn", the one key this sends.
    const QVariantMap body{{QStringLiteral("mdm_apn"), ignore}};
    blockingPost(QStringLiteral("api/set_ignore_notification"), QVariant(body), AdminInfo());
}

NetworkReply DjangoService::setWINMDMInformation(const QString& identifier, const QMap<QString, QVariant>& information)
{
    // The identifier selects the record through the path and is encoded for it; the information
    // map is the body.
    return blockingPost(QStringLiteral("windows/management/mdm_information/") + encodedUrlPart(identifier),
                        QVariant(information), AdminInfo());
}

NetworkReply DjangoService::sendFingerprint(const QString& fingerprint)
{
    // The body is the fingerprint as a bare string value.
    return blockingPut(QStringLiteral("api/fingerprint"), QVariant(fingerprint), AdminInfo());
}

// Gives false only when the server answered and its answer reads as false.
bool DjangoService::hasValidFingerprint()
{
    const NetworkReply reply = blockingGet(QStringLiteral("api/valid_fingerprint"));
    if (ok(reply))
        return reply.json.toBool();
    LOG_FATAL("Unable to check the fingerprint validity: assuming it is valid. Error was: %1", reply.errorMessage());
    // A server that cannot be asked must not make the fingerprint look invalid, hence true on
    // failure.
    return true;
}

NetworkReply DjangoService::validateFingerprint()
{
    // Same path as hasValidFingerprint, but a POST with an empty body; the raw reply goes back,
    // and judging it is left to the caller.
    return blockingPost(QStringLiteral("api/valid_fingerprint"), QByteArray(), kJson, AdminInfo());
}

// Does not wait for the answer and ignores it, so a return says nothing about whether the refresh
// took place.
void DjangoService::refreshDashboardAssociations(const QString& message)
{
    post(QStringLiteral("dashboard_datasource/refresh_dashboard_association"), this,
         std::function<void(const NetworkReply&)>([](const NetworkReply&) {}),
         QVariant(QVariantMap{{QStringLiteral("msg"), message}}));
}

NetworkReply DjangoService::blockingGetAdminLockoutParams()
{
    // The same path serves blockingSetAdminLockoutParams: GET reads the parameters, PUT replaces
    // them.
    return blockingGet(QStringLiteral("auth/admin-lockout-params"));
}

NetworkReply DjangoService::blockingSetAdminLockoutParams(const QMap<QString, QVariant>& parameters)
{
    return blockingPut(QStringLiteral("auth/admin-lockout-params"), QVariant(parameters), AdminInfo());
}

// Software-update automation groups.

namespace {
// Shared by the setter and the getter of the default group, so that both address the same
// resource.
const QString kSoftwareUpdateDefaultGroupPath = QStringLiteral("api/default_group_for_software_update_filesets_automation");
// Used bare for retargeting and with a query string for the lookup.
const QString kSoftwareUpdateGroupsPath = QStringLiteral("api/fileset-groups-for-software-update-automation");
} // namespace

NetworkReply DjangoService::setDefaultGroupForAutomaticSoftwareUpdateFilesets(unsigned int groupId, QString groupName)
{
    // Id and name are sent together as given; nothing here checks that they belong to the same
    // group.
    const QVariantMap body{{QStringLiteral("default_group_id"), groupId},
                           {QStringLiteral("default_group_name"), groupName}};
    return blockingPut(kSoftwareUpdateDefaultGroupPath, QVariant(body), AdminInfo());
}

// Returns 0 for a failed request and also when the answer holds no usable id, so callers have to
// treat 0 as "no default group known".
unsigned int DjangoService::getBlockingDefaultSoftwareUpdateAutomationGroup()
{
    const NetworkReply reply = blockingGet(kSoftwareUpdateDefaultGroupPath);
    if (!ok(reply)) {
        LOG_FATAL("[%1] Error getting default group for software update automation: %2",
                  "getBlockingDefaultSoftwareUpdateAutomationGroup", reply.errorMessage());
        return 0;
    }
    return reply.json.toMap().value(QStringLiteral("default_group_id")).toUInt();
}

// Asks the server about the given groups and returns the ids it answers with. The error flag is
// only ever raised, never cleared, so the caller must set it to false beforehand.
QSet<unsigned int> DjangoService::getFilesetSoftwareUpdateAutomationGroups(const QSet<unsigned int>& groupIds,
                                                                           bool& error)
{
    QStringList ids;
    for (unsigned int id : groupIds)
        ids << QString::number(id);
    // The ids 3 and 8 give "?group_ids=3, 8"; a set has no fixed order, so "8, 3" is just as
    // possible.
    const NetworkReply reply = blockingGet(kSoftwareUpdateGroupsPath + QStringLiteral("?group_ids=") + ids.join(QStringLiteral(", ")));
    QSet<unsigned int> groups;
    if (!ok(reply)) {
        error = true;
        LOG_FATAL("[%1] Error getting FilesetCreationGroups: %2", "getFilesetSoftwareUpdateAutomationGroups",
                  reply.errorMessage());
        return groups;
    }
    for (const QVariant& element : reply.json.toList()) {
        // toUInt yields 0 for something that is not a number; the flag keeps such elements from
        // entering the set as group 0.
        bool isNumber = false;
        const unsigned int id = element.toUInt(&isNumber);
        if (isNumber)
            groups.insert(id);
    }
    return groups;
}

// Reports through the flag alone, which is set on failure and left untouched on success; the
// caller must initialise it to false.
void DjangoService::retargetSoftwareUpdateAutomationToDefaultGroup(const QMap<QString, QVariant>& body, bool& error)
{
    const NetworkReply reply = blockingPut(kSoftwareUpdateGroupsPath, QVariant(body), AdminInfo());
    if (!ok(reply)) {
        error = true;
        LOG_FATAL("[%1] Error retargeting software update automation to default group: %2",
                  "retargetSoftwareUpdateAutomationToDefaultGroup", reply.errorMessage());
        return;
    }
    LOG_INFO("[%1] Successfully retargeted software update automation to default group",
             "retargetSoftwareUpdateAutomationToDefaultGroup");
}

// Body builders.

SharedHttpData DjangoService::prepareSendIOSFile(const QString& path, const hx_rest_server::IOSFileUpload& metadata)
{
    // Handed over to SharedHttpData at the end; the parts and the open file live as long as this
    // form.
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(bytesPart("gpb", getBytes(metadata), true));
    // An empty path means metadata only: the form then holds just the "gpb" part.
    if (!path.isEmpty())
        appendFilePart(form, "file-contents", path);
    return SharedHttpData(form);
}

SharedHttpData DjangoService::prepareCustomPackageUpload(const QString& path)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // The single part is named "file" and is streamed from disk, so the file must stay readable
    // until the upload is done.
    appendFilePart(form, "file", path);
    return SharedHttpData(form);
}

// Builds the account form from three text fields and, when a path is given, the key file as a
// fourth part.
SharedHttpData DjangoService::prepareAxMAPIAccountFormData(const QString& accountName, const QString& privateKeyPath,
                                                           const QString& clientId, const QString& keyId)
{
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(bytesPart("name", accountName.toUtf8(), false));
    form->append(bytesPart("client_id", clientId.toUtf8(), false));
    form->append(bytesPart("key_id", keyId.toUtf8(), false));
    // The order of the tests matters: with an empty path appendFilePart is not called and nothing
    // is logged. If the file does not open, the form goes back with the three text fields.
    if (!privateKeyPath.isEmpty() && !appendFilePart(form, "private_key", privateKeyPath))
        LOG_FATAL("Failed to open private key file: %1", privateKeyPath);
    return SharedHttpData(form);
}

SharedHttpData DjangoService::prepareClassroomImportOneToOneMappings(const QString& path)
{
    // The name is passed on so that a failed open can be traced to this import.
    return csvBody(path, "prepareClassroomImportOneToOneMappings");
}

SharedHttpData DjangoService::prepareClassroomImportCartsMappings(const QString& path)
{
    return csvBody(path, "prepareClassroomImportCartsMappings");
}

// Helpers.

QByteArray DjangoService::getBytes(const google::protobuf::Message& message)
{
    return gpbToBytes(message);
}

bool DjangoService::readAndParseGPB(const NetworkReply& reply, google::protobuf::Message& message)
{
    // The status is not looked at, and an empty body parses fine for a message without required
    // fields. Callers should therefore judge the reply first; true says only that the bytes
    // parsed.
    return message.ParseFromArray(reply.body.constData(), int(reply.body.size()));
}

// The map iterates by key, so the same parameters give the same string: b=2 and a=1 become
// a=1&b=2. The leading question mark is left to the caller.
QString DjangoService::buildQueryParameterString(const std::map<QString, QString>& parameters)
{
    QUrlQuery query;
    for (const auto& [key, value] : parameters)
        query.addQueryItem(key, value);
    return query.toString(QUrl::PrettyDecoded);
}

QList<QVariant> DjangoService::getSortedUIntIdentifiers(const QList<QVariant>& identifiers) const
{
    // Works on a copy; the caller's list keeps its order.
    QList<QVariant> sorted = identifiers;
    // Compares as numbers, so 9 comes before 10 even when both are held as text. Values that do
    // not convert count as 0 and come first, and equal ones keep their relative order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QVariant& a, const QVariant& b) { return a.toUInt() < b.toUInt(); });
    return sorted;
}

} // namespace HX
