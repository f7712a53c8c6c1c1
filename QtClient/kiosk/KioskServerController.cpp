#include "QtClient/kiosk/KioskServerController.h"

#include "core/foundation/Logger.h"
#include "core/inventory/LoggedOnUsers.h"

#include <QCoreApplication>

#include <google/protobuf/util/message_differencer.h>

#include <iterator>
#include <map>

using gpb_kiosk::KioskFileset;
using MessageDifferencer = google::protobuf::util::MessageDifferencer;

namespace {

// Fileset status numbers (inclusive ranges) and the portal status each shows as.
struct StatusRange {
    int from;
    int to;
    KioskFileset::Status status;
};

constexpr StatusRange kToKioskStatus[] = {
    {-149, -149, KioskFileset::NOT_INSTALLED},
    {-52, -50, KioskFileset::NOT_INSTALLED},
    {-32, -32, KioskFileset::NOT_INSTALLED},
    {-7, -7, KioskFileset::NOT_INSTALLED},
    {-5, -5, KioskFileset::WAITING_FOR_INSTALLATION},
    {1, 1, KioskFileset::NOT_INSTALLED},
    {2, 2, KioskFileset::DOWNLOADING},
    {3, 3, KioskFileset::INSTALLING},
    {4, 4, KioskFileset::INSTALLED},
    {5, 6, KioskFileset::NOT_INSTALLED},
    {7, 7, KioskFileset::INSTALLED},
    {8, 8, KioskFileset::INSTALL_FAILED},
    {9, 9, KioskFileset::NOT_INSTALLED},
    {10, 10, KioskFileset::INSTALLING},
    {11, 19, KioskFileset::NOT_INSTALLED},
    {21, 21, KioskFileset::INSTALLING},
    {22, 26, KioskFileset::NOT_INSTALLED},
    {30, 30, KioskFileset::NOT_INSTALLED},
    {94, 99, KioskFileset::NOT_INSTALLED},
    {101, 101, KioskFileset::APP_STORE_FATAL_ERROR},
    {102, 102, KioskFileset::APP_STORE_LICENSE_ASSOCIATED},
    {103, 103, KioskFileset::APP_STORE_NOT_ENOUGH_LICENSES},
    {104, 104, KioskFileset::APP_STORE_VPP_USER_NOT_ASSOCIATED},
    {105, 105, KioskFileset::APP_STORE_NO_LICENSE_NEEDED},
    {106, 106, KioskFileset::APP_STORE_NO_VPP_USER},
    {107, 107, KioskFileset::APP_STORE_VPP_USER_RETIRED},
    {108, 108, KioskFileset::APP_STORE_NO_VPP_TOKEN},
    {109, 109, KioskFileset::APP_STORE_INSTALLED},
    {110, 110, KioskFileset::APP_STORE_INSTALLING},
    {111, 111, KioskFileset::APP_STORE_ASSET_NOT_DEVICE_ASSIGNABLE},
    {112, 112, KioskFileset::NOT_INSTALLED},
    {113, 113, KioskFileset::INSTALL_FAILED},
    {114, 114, KioskFileset::MDM_OS_UPDATE_PREPARING},
    {130, 131, KioskFileset::INSTALL_FAILED},
    {132, 138, KioskFileset::NOT_INSTALLED},
    {210, 210, KioskFileset::NOT_INSTALLED},
    {220, 220, KioskFileset::NOT_INSTALLED},
    {299, 299, KioskFileset::NOT_INSTALLED},
    {666, 666, KioskFileset::NOT_INSTALLED},
    {1024, 1024, KioskFileset::WAITING_FOR_DOWNLOAD},
    {2048, 2049, KioskFileset::INSTALLED},
    {2050, 2050, KioskFileset::INSTALL_FAILED},
    {2051, 2051, KioskFileset::MDM_ENROLLMENT_MISSING},
    {3000, 3001, KioskFileset::INSTALL_FAILED},
    {3500, 3501, KioskFileset::NOT_INSTALLED},
    {3600, 3601, KioskFileset::NOT_INSTALLED},
    {3700, 3703, KioskFileset::NOT_INSTALLED},
};

// Indexed by the portal status 0..21.
constexpr int kToFilesetStatus[] = {25, -5, 2, 21, 4, 18, 21, 8, 104, 101, 102,
                                    103, 105, 106, 107, 108, 109, 110, 111, 1024, 2051, 114};

// Protobuf equality; an unset message field compares as an empty one.
bool sameMessage(const google::protobuf::Message& a, const google::protobuf::Message& b)
{
    return MessageDifferencer::Equals(a, b);
}

} // namespace

bool is_not_installed_status(KioskFileset::Status status)
{
    switch (status) {
    case KioskFileset::NOT_INSTALLED:
    case KioskFileset::INSTALL_FAILED:
    case KioskFileset::APP_STORE_VPP_USER_NOT_ASSOCIATED:
    case KioskFileset::APP_STORE_FATAL_ERROR:
    case KioskFileset::APP_STORE_NOT_ENOUGH_LICENSES:
    case KioskFileset::APP_STORE_NO_LICENSE_NEEDED:
    case KioskFileset::APP_STORE_NO_VPP_USER:
    case KioskFileset::APP_STORE_VPP_USER_RETIRED:
    case KioskFileset::APP_STORE_NO_VPP_TOKEN:
    case KioskFileset::APP_STORE_ASSET_NOT_DEVICE_ASSIGNABLE:
    case KioskFileset::MDM_ENROLLMENT_MISSING:
        return true;
    default:
        return false;
    }
}

KioskServerController::KioskServerController() = default;
KioskServerController::~KioskServerController() = default;

void KioskServerController::submitRequest(const gpb_kiosk::Request& request, QDeadlineTimer received)
{
    if (request.filesets_to_modify_size() == 0 && !request.has_logged_out())
        return;
    m_requests.push_back(OutstandingRequest{request, received});
    Q_EMIT requestAdded(request);
}

void KioskServerController::submitRequest(const gpb_kiosk::Request& request)
{
    submitRequest(request, QDeadlineTimer::current(Qt::CoarseTimer));
}

QList<gpb_kiosk::Request> KioskServerController::getOutstandingRequests() const
{
    QList<gpb_kiosk::Request> requests;
    requests.reserve(qsizetype(m_requests.size()));
    for (const OutstandingRequest& queued : m_requests)
        requests.append(queued.request);
    return requests;
}

void KioskServerController::clearOutstandingRequests()
{
    m_requests.clear();
}

void KioskServerController::clearHasLoggedOut()
{
    m_hasLoggedOut = false;
    for (OutstandingRequest& queued : m_requests)
        queued.request.clear_has_logged_out();
}

bool KioskServerController::takeStartInstallationRequest()
{
    const bool start = m_startInstallation;
    m_startInstallation = false;
    return start;
}

void KioskServerController::setCurrentControllerState(const gpb_kiosk::ControllerState& state)
{
    if (sameMessage(state, m_state))
        return;
    m_state = state;
    Q_EMIT stateChanged(m_state);
    LOG_TRACE("KioskServerController emitted new state (setCurrentControllerState) with %1 items",
              m_state.fileset_size());
}

void KioskServerController::setCurrentStatusText(const QString& text)
{
    const std::string bytes = text.toStdString();
    if (bytes == m_state.status_text())
        return;
    m_state.set_status_text(bytes);
    Q_EMIT stateChanged(m_state);
    LOG_TRACE("KioskServerController emitted new a status update: %1", text);
}

void KioskServerController::setRunningStatus()
{
    setCurrentStatusText(QCoreApplication::translate("KioskServerController", "Installing Software..."));
}

void KioskServerController::setCurrentProgress(double progress)
{
    // A NaN on either side never compares equal, so it always counts as a change.
    if (progress == m_state.progress())
        return;
    m_state.set_progress(progress);
    Q_EMIT stateChanged(m_state);
}

double KioskServerController::currentProgress() const
{
    return m_state.progress();
}

void KioskServerController::setRebootMessage(const QString& message, const QString& detail)
{
    const std::string messageBytes = message.toStdString();
    const std::string detailBytes = detail.toStdString();
    bool changed = false;
    if (messageBytes != m_state.message()) {
        m_state.set_message(messageBytes);
        changed = true;
    }
    if (detailBytes != m_state.message_detail()) {
        m_state.set_message_detail(detailBytes);
        changed = true;
    }
    if (changed)
        Q_EMIT stateChanged(m_state);
}

void KioskServerController::setCategoryResponse(const gpb_kiosk::KioskCategoryResponse& categories)
{
    if (sameMessage(categories, m_state.category_response()))
        return;
    *m_state.mutable_category_response() = categories;
    Q_EMIT stateChanged(m_state);
}

void KioskServerController::setInviteUrl(const QString& url, const QString& organizationName)
{
    if (url.isEmpty()) {
        m_state.clear_itunes_vpp_url();
        m_state.clear_vpp_organization_name();
        return;
    }
    m_state.set_itunes_vpp_url(url.toStdString());
    m_state.set_vpp_organization_name(organizationName.toStdString());
}

void KioskServerController::setProgressStatusForFileset(uint revisionId, FilesetStatusValue status, uint statusTime,
                                                        float progress)
{
    const KioskFileset::Status kioskStatus = convertFilesetStatusToKioskStatus(status);
    bool changed = false;
    for (KioskFileset& fileset : *m_state.mutable_fileset()) {
        if (fileset.fileset_revision_id() != revisionId)
            continue;
        // A NaN progress never compares equal, so it always counts as a difference.
        if (fileset.status() == kioskStatus && fileset.status_time() == statusTime && fileset.progress() == progress)
            continue;
        fileset.set_status(kioskStatus);
        fileset.set_status_time(statusTime);
        fileset.set_progress(progress);
        changed = true;
    }
    if (!changed)
        return;
    Q_EMIT stateChanged(m_state);
    LOG_TRACE("KioskServerController emitted new state (setProgressStatusForFileset) with %1 items",
              m_state.fileset_size());
}

void KioskServerController::setRebootInstallRunning(bool running)
{
    if (m_state.reboot_install_running() == running)
        return;
    m_state.set_reboot_install_running(running);
    Q_EMIT stateChanged(m_state);
}

void KioskServerController::setRebootFsInstallationStarted()
{
    if (m_state.should_reboot())
        return;
    m_state.set_should_reboot(true);
    Q_EMIT stateChanged(m_state);
    LOG_TRACE("KioskServerController emitted new state (setRebootFsInstallationStarted)");
}

void KioskServerController::QAsetShouldReboot(bool shouldReboot)
{
    if (m_state.should_reboot() == shouldReboot)
        return;
    m_state.set_should_reboot(shouldReboot);
    Q_EMIT stateChanged(m_state);
}

KioskFileset KioskServerController::filesetWithId(uint revisionId) const
{
    for (const KioskFileset& fileset : m_state.fileset()) {
        if (fileset.fileset_revision_id() == revisionId)
            return fileset;
    }
    throw NoFilesetException();
}

void KioskServerController::updateFileset(const KioskFileset& fileset)
{
    for (KioskFileset& entry : *m_state.mutable_fileset()) {
        if (entry.fileset_revision_id() != fileset.fileset_revision_id())
            continue;
        entry.MergeFrom(fileset);
        Q_EMIT statusUpdated(entry);
        return;
    }
}

void KioskServerController::analyzeRequestsAndDetermineActions(const gpb_kiosk::ControllerState& state,
                                                               KioskFilesetList& toInstall,
                                                               KioskFilesetList& toUninstall,
                                                               KioskFilesetList& toReinstall,
                                                               KioskFilesetList& installFailed,
                                                               KioskFilesetList& enrolmentMissing)
{
    const std::vector<OutstandingRequest> requests = m_requests;
    // A pass that does not commit leaves the queue for the next one: its logouts must not
    // count twice.
    for (OutstandingRequest& queued : m_requests)
        queued.request.clear_has_logged_out();

    std::map<uint, KioskFileset> requested;
    for (const OutstandingRequest& queued : requests) {
        const QString activeUser = HX::LoggedOnUsers::activeUser();
        const QString eventUser = QString::fromStdString(queued.request.logged_in_user_name());
        LOG_TRACE("[%1] ActiveUser: %2, EventUser: %3",
                  "void KioskServerController::analyzeRequestsAndDetermineActions(const gpb_kiosk::ControllerState &, "
                  "KioskFilesetList &, KioskFilesetList &, KioskFilesetList &, KioskFilesetList &, KioskFilesetList &)",
                  activeUser, eventUser);
        if (queued.request.has_logged_out() && (activeUser.isEmpty() || activeUser == eventUser)) {
            const qint64 ageMs =
                QDeadlineTimer::current(Qt::CoarseTimer).deadline() - queued.received.deadline();
            if (ageMs < kStartInstallationMaxAgeMs) {
                m_hasLoggedOut = true;
                m_startInstallation = true;
            } else {
                LOG_INFO("[%1] Dropping a Start Installation received %2 s ago", "analyzeRequestsAndDetermineActions",
                         ageMs / 1000);
            }
        }
        for (const KioskFileset& fileset : queued.request.filesets_to_modify())
            requested[fileset.fileset_revision_id()] = fileset;
    }
    if (requested.empty())
        return;

    std::map<uint, const KioskFileset*> current;
    for (const KioskFileset& fileset : state.fileset())
        current[fileset.fileset_revision_id()] = &fileset;
    std::map<uint, const gpb_kiosk::ModelProfile*> profiles;
    for (const gpb_kiosk::ModelProfile& profile : state.profiles())
        profiles[profile.fs_id()] = &profile;

    for (const auto& [revisionId, fileset] : requested) {
        const KioskFileset::Status wanted = fileset.status();
        KioskFileset::Status now;
        if (const auto found = current.find(revisionId); found != current.end()) {
            now = found->second->status();
        } else if (profiles.count(revisionId) != 0) {
            // A model profile's fileset that the state does not list.
            now = wanted;
        } else {
            LOG_DEBUG("Catalog::syncWithKioskController() found a command for fileset id: %1 that is not in the kiosk "
                      "state. Ignoring it.",
                      revisionId);
            continue;
        }
        if (now == KioskFileset::MDM_ENROLLMENT_MISSING) {
            enrolmentMissing.append(fileset);
        } else if (wanted == KioskFileset::INSTALLED || wanted == KioskFileset::APP_STORE_INSTALLED) {
            if (is_not_installed_status(now) || fileset.update_available())
                toInstall.append(fileset);
        } else if (wanted == KioskFileset::NOT_INSTALLED && now != KioskFileset::NOT_INSTALLED) {
            toUninstall.append(fileset);
        } else if (wanted == KioskFileset::INSTALL_FAILED) {
            installFailed.append(fileset);
        } else if (wanted == KioskFileset::REINSTALL
                   && (now == KioskFileset::INSTALLED || now == KioskFileset::INSTALL_FAILED)) {
            toReinstall.append(fileset);
        }
    }
}

KioskFileset::Status KioskServerController::convertFilesetStatusToKioskStatus(FilesetStatusValue status)
{
    const int number = int(status);
    for (const StatusRange& range : kToKioskStatus) {
        if (number >= range.from && number <= range.to)
            return range.status;
    }
    LOG_DEBUG("Unexpected status %1", number);
    return KioskFileset::NOT_INSTALLED;
}

FilesetStatusValue KioskServerController::convertKioskStatusToFilesetStatus(KioskFileset::Status status)
{
    const int index = int(status);
    if (index < 0 || index >= int(std::size(kToFilesetStatus)))
        return kFSError;
    return FilesetStatusValue(kToFilesetStatus[index]);
}
