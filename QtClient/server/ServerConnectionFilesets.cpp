// The fileset operations of the server connection: the status report of one revision ("ssV2")
// with its resend bookkeeping, and the fileset properties of a list of revisions, from the
// containers (on disk, or fetched) when the server enables HTTP filesets, otherwise (or when
// that path fails) through the relays and the server with the properties download; and the
// portal's category tree and download counts.
#include "QtClient/server/ServerConnection.h"

#include "QtClient/server/FilesetPropertiesDownload.h"
#include "QtClient/server/FilesetSyncProcessor.h"
#include "QtClient/settings/PathTool.h"

#include "core/fileset/FilesetContainerReader.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/ProcessFlags.h"
#include "core/transport/DravikReply.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/GPBUtilities.h"
#include "core/transport/serverReply.h"

#include <google/protobuf/util/message_differencer.h>

#include <QFileInfo>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace HX {

namespace {

// downloadFilesetContainer's "could not obtain it now": the storage is still preparing it.
constexpr int kContainerNotAvailableYet = 13;

RevisionReport reportOf(const ServerLinkOwner* owner, quint32 revisionId)
{
    return owner ? owner->revisionReport(revisionId) : RevisionReport();
}

QByteArray containerProperties(ServerLinkOwner* owner, quint32 revisionId, quint32 version)
{
    const std::optional<QByteArray> properties = owner ? owner->containerProperties(revisionId, version) : std::nullopt;
    if (!properties)
        throw std::runtime_error(qstr("cannot read the container of revision %1", revisionId).toStdString());
    return *properties;
}

int fetchContainer(ServerLinkOwner* owner, quint32 revisionId, quint32 version)
{
    return owner ? owner->fetchContainer(revisionId, version) : kContainerNotAvailableYet;
}

} // namespace

bool ServerConnection::sendFilesetStatusImpl(FilesetStatusValue status, quint32 revisionId, quint32 version,
                                             int percentage, quint32 triggerAssociationId, bool resend)
{
    if (imagingMode_)
        return true;

    const RevisionReport revision = reportOf(owner_, revisionId);
    gpb_client::FilesetStatus report;
    report.set_fs_revision_id(revisionId);
    report.set_status(status);
    report.set_percentage(percentage);
    report.set_version(version);
    report.set_installtype(revision.installType);
    for (const gpb_client::FilesetScriptStatus& script : revision.scripts)
        *report.add_scripts() = script;
    report.set_is_selected_by_default(revision.selectedByDefault);
    report.set_trigger_association_id(triggerAssociationId);

    const QString description =
        qstr("[%1] status = %2, filesetRevision = %3, filesetVersion = %4, percentageComplete = %5",
             "sendFilesetStatusImpl", static_cast<int>(status), revisionId, version, percentage);
    const auto last = lastSentStatuses_.constFind(revisionId);
    if (last != lastSentStatuses_.constEnd() && google::protobuf::util::MessageDifferencer::Equals(*last, report)) {
        LOG_TRACE("%1 - NOT SENT, same as previous status.", description);
        if (!resend)
            failedStatuses_.remove(revisionId);
        return true;
    }
    LOG_DEBUG("%1", description);

    DravikRequest header;
    header.requestCode = HX::dravik::DR_SERVER_SEND_FS_STATUS;
    const quint64 user = static_cast<quint64>(userId_);
    header.versionOrUserId = static_cast<quint32>(user & 0xffffffffu);
    header.param1 = static_cast<quint32>(report.ByteSizeLong());
    header.param4 = static_cast<quint32>(user >> 32);
    ReplyDevice device = sendRequest(header, report, "sendFilesetStatusImpl");
    if (!device) {
        if (!resend)
            failedStatuses_.insert(revisionId, report);
        return false;
    }
    bool result = false;
    serverReply reply;
    if (readResponse(device.get(), reply)) {
        // Word 6 is the client's standing: 0 allowed, 2 archived, anything else not allowed.
        setLastAllowed(reply.words[6] == 0);
        setLastModelVersion(static_cast<int>(reply.words[5]));
        archived_ = reply.words[6] == 2;
        result = reply.words[0] == HX::dravik::kMagic && reply.words[1] == HX::dravik::DR_SERVER_SEND_FS_STATUS;
    }
    if (!resend)
        failedStatuses_.remove(revisionId);
    lastSentStatuses_.insert(revisionId, report);
    return result;
}

void ServerConnection::sendFailedStatusUpdates()
{
    const QList<quint32> revisions = failedStatuses_.keys();
    for (quint32 revision : revisions) {
        const auto it = failedStatuses_.constFind(revision);
        if (it == failedStatuses_.constEnd())
            continue;
        const gpb_client::FilesetStatus report = *it;
        if (sendFilesetStatusImpl(static_cast<FilesetStatusValue>(report.status()), revision, report.version(),
                                  report.percentage(), report.trigger_association_id(), true))
            failedStatuses_.remove(revision);
    }
}

bool ServerConnection::getPropertiesFromContainers(gpb_server::FilesetPropertiesList& list)
{
    // The entries of the containers not on disk (the list is not resized here, so the pointers
    // stay valid).
    std::vector<gpb_server::FilesetProperty*> missing;
    gpb_https_filesets::RevisionMetadataRequest request;
    for (gpb_server::FilesetProperty& entry : *list.mutable_fs_property()) {
        if (!QFileInfo::exists(PathTool::getFilesetContainerPathFor(entry.id(), entry.version()))) {
            entry.set_found(false);
            gpb_https_filesets::RevisionMetadataRequestItem* item = request.add_items();
            item->set_revision_id(entry.id());
            item->set_version(entry.version());
            missing.push_back(&entry);
            continue;
        }
        const QByteArray xml = containerProperties(owner_, entry.id(), entry.version());
        entry.set_plist_data(xml.constData(), static_cast<size_t>(xml.size()));
        entry.set_found(true);
    }
    if (missing.empty())
        return true;
    // One metadata request for all of them fills the processor's cache for the downloads.
    filesetSyncProcessor_->fetchMetadata(request);
    for (gpb_server::FilesetProperty* entry : missing) {
        const int result = fetchContainer(owner_, entry->id(), entry->version());
        if (result == kContainerNotAvailableYet) {
            entry->set_askagainlater(true);
        } else if (result == 0) {
            const QString path = PathTool::getFilesetContainerPathFor(entry->id(), entry->version());
            const QByteArray properties = FilesetContainerReader(entry->id(), path).extractProperties();
            entry->set_plist_data(properties.constData(), static_cast<size_t>(properties.size()));
            entry->set_found(true);
        }
    }
    return true;
}

bool ServerConnection::getFilesetPropertiesList(gpb_server::FilesetPropertiesList& list)
{
    if (featureFlags_.is_http_filesets_enabled()) {
        try {
            if (getPropertiesFromContainers(list))
                return true;
        } catch (const std::exception& error) {
            LOG_WARN("[%1] failing to download missing fileset containers: %1", error.what());
        }
    }

    // Under QA mocks the list is theirs to answer, as every other request is.
    if (qaMode_) {
        const client::FilesetPropertiesDownload download(list, connector_);
        const ReplyDevice device = answerFromMocks(download.header(), download.payload());
        DravikReply reply(download.header());
        QByteArray body;
        gpb_server::FilesetPropertiesList answer;
        if (!device || !readResponse(device.get(), reply) || !readResponse(device.get(), body, int(reply.contentLength))
            || !GPBUtilities::parseMessage(answer, body))
            return false;
        list = answer;
        return true;
    }

    connector_.initLoop();
    struct ExitLoop {
        client::Connector& connector;
        ~ExitLoop() { connector.exitLoop(); }
    } exitLoop{connector_};

    std::unique_ptr<gpb_server::FilesetPropertiesList> answer;
    bool noNextUpstream = false;
    bool stop = false;
    while (!stop) {
        RetryMechanism retry{20, 1000, 10000};
        unsigned attempt = 0;
        bool switchUpstream = false;
        while (!stop && !switchUpstream) {
            client::FilesetPropertiesDownload download(list, connector_);
            const client::FilesetPropertiesDownload::Result result = download.attempt();
            switch (result) {
            case client::FilesetPropertiesDownload::success:
                answer = download.response();
                stop = true;
                break;
            case client::FilesetPropertiesDownload::askAgain:
            case client::FilesetPropertiesDownload::commsError: {
                QString reason = QStringLiteral("Communication error");
                if (result == client::FilesetPropertiesDownload::askAgain) {
                    retry = {60, 500, 20000};
                    reason = QStringLiteral("upstream answered 'Ask Again'");
                }
                if (wait_for_retry(attempt, retry, "getFilesetPropertiesList", reason, true))
                    attempt = connector_.skipDeadUpstream() ? 0 : attempt + 1;
                else
                    switchUpstream = true;
                break;
            }
            case client::FilesetPropertiesDownload::notFoundYet:
                switchUpstream = true;
                break;
            case client::FilesetPropertiesDownload::notFound:
                LOG_TRACE("Fileset properties not found. Trying to fall back to the server to keep HX10 behaviour.");
                answer = download.response();
                if (connector_.forceServer()) {
                    ++attempt;
                } else {
                    LOG_TRACE("Fall back failed. Server connector not found, or we already sent the request to the "
                              "server.");
                    stop = true;
                }
                break;
            case client::FilesetPropertiesDownload::undefined:
                stop = true;
                break;
            }
        }
        if (stop)
            break;
        if (isShutdownRequested() || !connector_.forceNext()) {
            noNextUpstream = !isShutdownRequested();
            break;
        }
    }

    if (isShutdownRequested())
        return false;
    if (noNextUpstream)
        connector_.resetUpstreamList("getFilesetPropertiesList");
    if (!answer)
        return false;
    list = *answer;
    contacted();
    return true;
}

namespace {

DravikRequest portalRequest(quint32 code)
{
    DravikRequest header;
    header.requestCode = code;
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    return header;
}

} // namespace

bool ServerConnection::getKioskCategoryResponse(gpb_kiosk::KioskCategoryResponse& response)
{
    return performRequest(portalRequest(dravik::DR_GET_KIOSK_CATEGORY_LIST), response, "getKioskCategoryResponse");
}

bool ServerConnection::getKioskFilesetInfoList(gpb_client::KioskFilesetInfoList& list)
{
    return performRequest(portalRequest(dravik::DR_GET_KIOSK_FILESET_INFO_LIST), list, "getKioskFilesetInfoList");
}

} // namespace HX
