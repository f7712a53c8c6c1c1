// The check-in operations of the server connection: the logon, the tickle and the identities
// request, the small setters through which their replies take effect, and the two imaging-mode
// helpers (the local appliance's port and the hand-over of the inventory settings to it).
#include "QtClient/server/ServerConnection.h"

#include "QtClient/server/ClientFingerprint.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/settings/PathTool.h"
#include "QtClient/settings/PrefManager.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/HalvexVersion.h"
#include "core/foundation/JsonHelpers.h"
#include "core/foundation/Logger.h"
#include "core/foundation/MachineIdentity.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"
#include "core/http/InventoryClient.h"
#include "core/http/NetworkManager.h"
#include "core/inventory/LoggedOnUsers.h"
#include "core/messaging/MessagingControllerBase.h"
#include "core/platform/ProcessHelpers.h"
#include "core/transport/DravikRequestCodes.h"
#include "core/transport/serverReply.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <google/protobuf/util/message_differencer.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QNetworkRequest>
#include <QTextStream>
#include <QUrl>

namespace HX {
namespace {

using google::protobuf::util::MessageDifferencer;

constexpr quint16 kAdminPort = 20016;
constexpr quint16 kServerPort = 20015;

PrefManager* prefs()
{
    return HXSingleton<PrefManager>::instance();
}

} // namespace

bool ServerConnection::logonToServer(const QString& clientName, ucgid_t* userId)
{
    ClientFingerprint* fingerprints = HXSingleton<ClientFingerprint>::instance();
    fingerprints->processClearFingerprintFile();
    const QString fingerprint = fingerprints->getMachineFingerprint();

    gpb_client::Login login;
    login.set_client_name(clientName.toStdString());
    login.set_fingerprint(fingerprint.toStdString());
    login.set_root_free_space(getFreeSpaceOnRootVolume());
    login.set_client_version(HalvexVersion().toString(3).toStdString());
    if (messagingController_)
        login.set_ipaddress(messagingController_->localIP());
    login.set_serial_number(machineSerialNumber().toStdString());

    const quint32 code = imagingMode_ ? dravik::DR_SERVER_IMAGING_LOGON : dravik::DR_SERVER_LOGON_2;
    // The logon's outcome is the connected state: a loss a retry said before it is not
    // taken back by its reply, nor after it.
    loggingOn_ = true;
    struct LogonEnds {
        ServerConnection& connection;
        ~LogonEnds()
        {
            connection.loggingOn_ = false;
            connection.lostUntilExchange_ = false;
        }
    } logonEnds{*this};
    gpb_client::LoginResponse reply;
    bool answered = sendRequestWithGpb(code, login, reply, "logonToServer");
    if (!answered) {
        bool adminPort = false;
        {
            QMutexLocker lock(&PrefManager::configLock());
            adminPort = prefs()->primaryPort == kAdminPort;
            if (adminPort) {
                LOG_INFO("[%1]: port matches default admin port: 20016, changing to default server port: %2",
                         "logonToServer", kServerPort);
                // In memory only: the file keeps what the administrator wrote. The flag keeps
                // the replacement through later reads of that file; without it the next read
                // (every retry wait and every tick reads it) would go back to the admin port.
                prefs()->primaryPort = kServerPort;
                prefs()->adminPortReplaced = true;
            }
        }
        if (adminPort) {
            onPrefsChanged(prefs());
            reply.Clear();
            answered = sendRequestWithGpb(code, login, reply, "logonToServer");
        }
    }
    if (!answered) {
        Q_EMIT serverConnectionAttempted();
        return false;
    }

    const ucgid_t previous = userId_;
    userId_ = ucgid_t(reply.last_user_id());
    if (userId)
        *userId = userId_;
    if (userId_ != previous)
        Q_EMIT userIdChanged(userId_);

    StatusServer* status = StatusServer::instance();
    if (userId_ == ucgid_t(0)) {
        status->setLoggedOn(false);
        setLastAllowed(false);
        LOG_INFO("Could connect to server, but received userID = 0. Client is not in the model yet/anymore. Doing nothing.");
        return false;
    }
    status->setLoggedOn(true);
    LOG_INFO("Login succeeded, userID is now %1.", userId_);

    archived_ = reply.user_archived();
    if (reply.has_state())
        setState(HXIClient::convertFromValueState(reply.state()));
    if (reply.has_management_mode())
        setManagementMode(HXIClient::convertFromValueManagement_mode(reply.management_mode()));
    setNewInventoryConfiguration(reply.has_inventory_settings() ? reply.inventory_settings()
                                                                : gpb_server::DjangoServerData());
    setLastAllowed(reply.user_allowed());
    setLastModelVersion(reply.last_model_version());
    if (reply.has_current_client_name())
        prefs()->setNameFromServer(QString::fromStdString(reply.current_client_name()));
    fingerprints->setStoredFingerprint(fingerprint);

    if (archived_)
        status->setStatusText(StatusTexts::archived());
    else if (blocked_)
        status->setStatusText(StatusTexts::blocked());
    else
        status->setStatusText(StatusTexts::running());
    Q_EMIT serverConnectionAttempted();
    return true;
}

int ServerConnection::sendTickle()
{
    if (busy_)
        return 1;
    if (userId_ == ucgid_t(0))
        return 3;

    gpb_client::Tickle tickle;
    tickle.set_user_id(quint64(userId_));
    tickle.set_model_version(owner_ ? owner_->checkInModelNumber() : 0);
    tickle.set_imaging_client(imagingMode_);
    if (messagingController_)
        tickle.set_ipaddress(messagingController_->localIP());

    gpb_client::TickleResponse reply;
    if (!sendRequestWithGpb(dravik::DR_SERVER_SEND_TICKLE, tickle, reply, "sendTickle")) {
        LOG_WARN("Could not send tickle to server - doing nothing, will retry later.");
        return 2;
    }

    setLastAllowed(!reply.user_locked());
    archived_ = reply.user_archived();
    // After the allowed flag: a client that has just become allowed takes this model version.
    setLastModelVersion(reply.last_model_version());
    setNewInventoryConfiguration(reply.has_inventory_settings() ? reply.inventory_settings()
                                                                : gpb_server::DjangoServerData());
    setNewMdmConfiguration(reply.has_mdm_settings() ? reply.mdm_settings() : gpb_server::DjangoServerData());
    setAllowedUserDataCollection(reply.allow_user_data_collection());
    if (reply.has_state())
        setState(HXIClient::convertFromValueState(reply.state()));
    if (reply.has_management_mode())
        setManagementMode(HXIClient::convertFromValueManagement_mode(reply.management_mode()));
    if (reply.has_current_client_name())
        prefs()->setNameFromServer(QString::fromStdString(reply.current_client_name()));
    for (const gpb_client::FilesetIdList& entry : reply.reinstall_filesets_with_dependencies_list()) {
        QList<uint> dependencies;
        for (const quint32 id : entry.dependencies())
            dependencies << id;
        Q_EMIT reactivationRequested(entry.top_fs(), dependencies);
    }
    const gpb_server::FeatureFlags& flags = reply.has_feature_flags() ? reply.feature_flags()
                                                                      : gpb_server::FeatureFlags::default_instance();
    if (!MessageDifferencer::Equals(flags, featureFlags_))
        setFeatureFlags(flags);
    ensureUpgraderInstalled(reply);
    handleUpgradeScheduling(reply);
    return 0;
}

bool ServerConnection::fetchAndSendIdentities()
{
    if (userId_ == ucgid_t(0)) {
        LOG_DEBUG("[%1] No user-id yet, so identities for this client will not be sent to the server",
                  "fetchAndSendIdentities");
        return false;
    }
    gpb_server::ClientIdentitySet identities = LoggedOnUsers::getLoggedOnLDAPUsers();
    identities.set_ucgid(quint64(userId_));
    if (dlog_level_enabled(LogLevel::TRACE))
        LOG_TRACE("Identities for user id %1 are: %2", userId_, identities.DebugString());

    DravikRequest header;
    header.requestCode = dravik::DR_SERVER_SEND_IDENTITY;
    header.versionOrUserId = static_cast<quint32>(quint64(userId_));
    header.clientPlatform = clientPlatformTypeFromSystemVersion();
    ReplyDevice device = sendRequest(header, identities, "fetchAndSendIdentities");
    if (!device)
        return false;
    serverReply answer;
    if (!readResponse(device.get(), answer))
        return false;

    const quint32 attached = answer.words[2];
    if (attached != 0) {
        QByteArray block;
        if (!readResponse(device.get(), block, static_cast<int>(attached))) {
            LOG_TRACE("[%1] Failed to read attached identities.", "fetchAndSendIdentities");
        } else {
            std::vector<FilterMatch> matches;
            filterMatchFromByteArray(block, matches);
            // Entries compare by smart filter id, object id and date, in order.
            if (matches != filterMatches_) {
                filterMatches_ = std::move(matches);
                restrictionsNeeded_ = true;
            }
            LOG_TRACE("returned %1 filter matches", static_cast<quint64>(filterMatches_.size()));
            for (size_t i = 0; i < filterMatches_.size(); ++i) {
                const FilterMatch& m = filterMatches_[i];
                LOG_TRACE("match %1, smart_filter_id: %2, ucgID: %3 (date: %4)", static_cast<quint64>(i),
                          m.first, m.id, QDateTime::fromSecsSinceEpoch(m.second, Qt::UTC).toString(Qt::TextDate));
            }
        }
    } else {
        LOG_TRACE("No identity matching information returned");
    }
    if (answer.words[0] != dravik::kMagic || answer.words[1] != dravik::DR_SERVER_SEND_IDENTITY)
        return false;
    StatusServer::instance()->setStatusText(StatusTexts::running());
    return true;
}

void ServerConnection::resetStateForTests()
{
    if (!isUnitTesting())
        return;
    archived_ = blocked_ = busy_ = false;
    restrictionsNeeded_ = true;
    lastAllowed_ = false;
    imagingMode_ = false;
    userId_ = ucgid_t();
    lastModelVersion_ = 0;
    messagingController_ = nullptr;
    filterMatches_.clear();
    inventorySettings_ = gpb_server::DjangoServerData();
    mdmSettings_ = gpb_server::DjangoServerData();
    setFeatureFlags(gpb_server::FeatureFlags());
    httpMetadataMisses_.clear();
    allowUserDataCollection_ = true;
    imagingServerPort_ = 0;
    failedStatuses_.clear();
    lastSentStatuses_.clear();
    // The process-wide catalog's connection lives on into the next test: its probes must not.
    connector_.stopProbingForTests();
}

std::vector<FilterMatch> ServerConnection::filterMatchVector() const
{
    return filterMatches_;
}

void ServerConnection::setNewInventoryConfiguration(const gpb_server::DjangoServerData& settings)
{
    if (MessageDifferencer::Equals(settings, inventorySettings_))
        return;
    inventorySettings_ = settings;
    Q_EMIT inventorySettingsChanged(inventorySettings_);
    sendLastInventoryConfiguration();
}

void ServerConnection::setNewMdmConfiguration(const gpb_server::DjangoServerData& settings)
{
    if (MessageDifferencer::Equals(settings, mdmSettings_))
        return;
    mdmSettings_ = settings;
    Q_EMIT mdmSettingsChanged(mdmSettings_);
}

void ServerConnection::setState(HXIClient::EState state)
{
    PrefManager* p = prefs();
    {
        QMutexLocker lock(&PrefManager::configLock());
        if (p->deviceState == state)
            return;
        LOG_TRACE("setState to %1", HXIClient::textFromEnumState(state));
        p->deviceState = state;
    }
    p->writeConfig();
    Q_EMIT p->preferencesChanged(p);
}

void ServerConnection::setManagementMode(HXIClient::EManagement_mode mode)
{
    PrefManager* p = prefs();
    {
        QMutexLocker lock(&PrefManager::configLock());
        if (p->managementMode == mode)
            return;
        LOG_TRACE("setManagementMode to %1", HXIClient::textFromEnumManagement_mode(mode));
        p->managementMode = mode;
    }
    p->writeConfig();
    Q_EMIT p->preferencesChanged(p);
}

void ServerConnection::setLastModelVersion(int version)
{
    if (!lastAllowed_ || version == lastModelVersion_)
        return;
    if (!imagingMode_)
        Q_EMIT restrictionsCheckWanted();
    lastModelVersion_ = version;
}

void ServerConnection::setAllowedUserDataCollection(bool allowed)
{
    if (allowed == allowUserDataCollection_)
        return;
    LOG_INFO("turned user data collection %1", allowed ? "on" : "off");
    allowUserDataCollection_ = allowed;
    Q_EMIT allowedUserDataCollectionChanged(allowed);
}

void ServerConnection::ensureUpgraderInstalled(const gpb_client::TickleResponse& reply)
{
    if (reply.has_available_upgrader_version())
        Q_EMIT upgraderInstallWanted(QString::fromStdString(reply.available_upgrader_version()));
}

void ServerConnection::handleUpgradeScheduling(const gpb_client::TickleResponse& reply)
{
    const QString path = QDir(PathTool::getBasePath()).absoluteFilePath(QStringLiteral("upgrade_scheduled.json"));
    const bool scheduled = reply.has_scheduled_for_upgrade() && reply.scheduled_for_upgrade();
    Q_EMIT upgradeMarkerWanted(path, scheduled, QString::fromStdString(reply.available_client_version()),
                               QString::fromStdString(reply.available_client_version_revision()));
}

unsigned int ServerConnection::getImagingServerPort() const
{
    if (imagingServerPort_ != 0)
        return imagingServerPort_;
    const QString path = systemPath(QStringLiteral("/etc/httpd/conf.d/ssl.conf"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() != 2 || parts.at(0) != QLatin1String("Listen"))
                continue;
            LOG_TRACE("Get a line with Listen:|%1|", line);
            bool ok = false;
            const unsigned int port = parts.at(1).trimmed().toUInt(&ok, 10);
            if (ok && port != 0) {
                imagingServerPort_ = port;
                return port;
            }
        }
        LOG_TRACE("Could not find line starting with 'Listen' in %1 to read config.", path);
    } else {
        LOG_TRACE("Could not open %1 to read config.", path);
    }
    LOG_WARN("Could not read apache config, fall back to 20444");
    imagingServerPort_ = 20444;
    return imagingServerPort_;
}

void ServerConnection::sendLastInventoryConfiguration()
{
    if (!imagingMode_)
        return;
    const QString url = QStringLiteral("https://%1:%2/%3")
                            .arg(QString::fromStdString(inventorySettings_.host()))
                            .arg(inventorySettings_.server_ssl_port())
                            .arg(HXSingleton<InventoryClient>::instance()->pathPrefix());
    const QVariantMap body{{QStringLiteral("url"), url},
                           {QStringLiteral("shared_key"), QString::fromStdString(inventorySettings_.shared_secret())}};
    QNetworkRequest request(QUrl(QStringLiteral("https://localhost:%1/imaging/set_inventory_settings/")
                                     .arg(getImagingServerPort())));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const NetworkReply reply = NetworkManager::blockingPost(request, jsonSerialize(QVariant(body)));
    if (!reply.errorString.isEmpty())
        LOG_WARN("Could not update Inventory settings into Appliance: %1 (url = %2)", reply.errorMessage(),
                 request.url().toString());
}

} // namespace HX
