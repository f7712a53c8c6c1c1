/*
 * Talks to the management server's web service and keeps the last health record it reported. A
 * HeartBeatWorker in its own thread is driven by queued signals: startHeartBeat starts it and
 * configurationChanged forces a heartbeat. Replies passed to setServiceHealthStatus replace the
 * record and are announced when something changed. The record, the version and the compare-and-set
 * of the configuration are guarded by one class-wide mutex, and signals are emitted after it is
 * released. The remaining methods build a path and a JSON body and make one blocking request.
 */
#include "core/http/DjangoService.h"


#include "admin/ObjectKey.h"

#include "core/http/HeartBeatWorker.h"
#include "core/http/UrlParts.h"

#include "admin/EmailInvitationTemplatePreferencesEMM.h"
#include "admin/EmailInvitationTemplatePreferencesVPP.h"
#include "admin/OrganizationInfo.h"
#include "admin/VPPTokenSettings.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ThreadStop.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QMetaType>
#include <QUrl>

#include <chrono>

namespace HX {

QRecursiveMutex& DjangoService::g_djangoMutex()
{
    // A function-local static is created on first use, safely even with several threads, and is
    // shared by all instances. Being recursive, it can be taken again by the thread that holds it.
    static QRecursiveMutex mutex;
    return mutex;
}

DjangoService::DjangoService(const QString& host, int port)
    : RestClient(host, port, QString(), PeerVerificationAuto)
    , m_health(std::make_unique<hx_rest_server::HealthCheck>())
{
    m_heartBeatThread = new QThread(this);
    m_heartBeatThread->setObjectName(QStringLiteral("HeartBeat"));
    m_heartBeatWorker = new HeartBeatWorker(this);
    // Queued delivery of serviceStatusChanged to another thread needs the record's type to be
    // registered.
    qRegisterMetaType<hx_rest_server::HealthCheck>("hx_rest_server::HealthCheck");
    m_heartBeatWorker->moveToThread(m_heartBeatThread);
    // Without an application object (one-shot commands) no event loop can run there.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // The worker belongs to the heartbeat thread, so deleteLater has it destroyed by that
        // thread's event loop and not by the one that is quitting.
        connect(application, &QCoreApplication::aboutToQuit, m_heartBeatWorker, &QObject::deleteLater);
        // Started from the application's event loop: a one-shot command returns before it runs,
        // and a thread started then would reach its event loop after the application had gone.
        QPointer<QThread> thread = m_heartBeatThread;
        // The guarded pointer covers a service destroyed before the timer fires; its child thread
        // is then gone and nothing is started.
        QTimer::singleShot(0, application, [thread] {
            if (thread)
                thread->start(QThread::InheritPriority);
        });
    }
    // The worker is the context object of both connections below. The lambdas therefore run in its
    // thread, and the connections end with it, so the raw pointer is not used after its deletion.
    // Signals sent before the thread runs wait in the queue.
    HeartBeatWorker* worker = m_heartBeatWorker.data();
    connect(this, &DjangoService::configurationChanged, worker, [worker] { worker->forceHeartBeat(); },
            Qt::QueuedConnection);
    connect(this, &DjangoService::startHeartBeat, worker, [worker] { worker->start(); }, Qt::QueuedConnection);
}

// The thread is stopped before the worker is deleted, since the worker may be busy in it. After
// aboutToQuit the worker can be gone already; the QPointer is then null and the delete does
// nothing.
DjangoService::~DjangoService()
{
    if (!ThreadStop::stop(*m_heartBeatThread, std::chrono::milliseconds(kHeartBeatStopBoundMs), "DjangoService")) {
        // Left running, never cut off; its worker stays with it.
        ThreadStop::leave(m_heartBeatThread);
        return;
    }
    // Its thread has ended: nothing else touches it now.
    delete m_heartBeatWorker.data();
}

QString DjangoService::version() const
{
    QMutexLocker lock(&g_djangoMutex());
    return m_version;
}

void DjangoService::setConfiguration(const gpb_server::MdmServerConfiguration& mdm)
{
    const QString host = QString::fromStdString(mdm.host());
    const QString secret = QString::fromStdString(mdm.shared_secret());
    const int port = mdm.admin_ssl_port();
    bool changed = false;
    {
        // Comparison and assignment share one lock, so two concurrent calls cannot interleave and
        // leave the host of one with the port of the other.
        QMutexLocker lock(&g_djangoMutex());
        changed = host != this->host() || secret != sharedSecret() || port != this->port();
        if (changed) {
            setSharedSecret(secret);
            setHost(host);
            setPort(port);
        }
    }
    // Emitted outside the lock because directly connected receivers, such as followers of this
    // client, run their own configure inside this call and would otherwise hold up every other
    // user of the mutex.
    if (changed)
        emit configurationChanged();
}

void DjangoService::setConfiguration(const gpb_server::DjangoServerData& settings)
{
    // Translates into the MDM form so that there is a single compare-and-set; server_ssl_port
    // becomes admin_ssl_port.
    gpb_server::MdmServerConfiguration mdm;
    mdm.set_host(settings.host());
    mdm.set_admin_ssl_port(settings.server_ssl_port());
    mdm.set_shared_secret(settings.shared_secret());
    setConfiguration(mdm);
}

void DjangoService::setConfiguration(const gpb_server::Preferences& preferences)
{
    // Preferences without an MDM section configure the message's default values; the previous
    // address is not kept.
    setConfiguration(preferences.has_mdm() ? preferences.mdm() : gpb_server::MdmServerConfiguration());
}

// Replaces the health record and reports the change. The first reply is announced whatever it
// holds, and so is a switch between success and failure; otherwise the text forms of the two
// records are compared. With a success, an identical success and then a failure, the first and
// third replies emit the signal.
void DjangoService::setServiceHealthStatus(const NetworkReply& reply)
{
    // Parsing happens before the lock is taken, so the mutex is held only for the comparison and
    // the swap.
    auto fresh = std::make_unique<hx_rest_server::HealthCheck>();
    // Whatever parses, possibly nothing, becomes the new record.
    fresh->ParsePartialFromArray(reply.body.constData(), int(reply.body.size()));
    const bool ok = reply.errorString.isEmpty();
    bool changed = true;
    hx_rest_server::HealthCheck stored;
    {
        QMutexLocker lock(&g_djangoMutex());
        // Must be evaluated before the three assignments below, which overwrite the state it
        // compares with.
        if (!m_firstReply && ok == m_lastReplyOk)
            changed = fresh->ShortDebugString() != m_health->ShortDebugString();
        m_firstReply = false;
        m_lastReplyOk = ok;
        m_health = std::move(fresh);
        // The signal carries this copy because another thread may replace m_health as soon as the
        // lock is released.
        stored = *m_health;
    }
    if (changed)
        emit serviceStatusChanged(ok, stored);
    LOG_TRACE("[%1]: MDM/FCM heartbeat reply returned: %2", QStringLiteral("setServiceHealthStatus"),
              ok ? QStringLiteral("1") : QStringLiteral("0"));
}

hx_rest_server::HealthCheck DjangoService::serviceHealthStatus() const
{
    QMutexLocker lock(&g_djangoMutex());
    return *m_health;
}

bool DjangoService::serviceConfigured() const
{
    // The lock spans all three tests, so they are answered from the same record: uploaded APN
    // certificate, FCM status OK and configured root certificate must hold together.
    QMutexLocker lock(&g_djangoMutex());
    return m_health->apn_cert_uploaded() && m_health->fcm_status() == hx_rest_server::HealthCheck::FCM_STATUS_OK
           && m_health->root_cert_configured();
}

void DjangoService::setVersion(const QString& version)
{
    QMutexLocker lock(&g_djangoMutex());
    m_version = version;
}

void DjangoService::startHeartBeatTimer()
{
    // A signal and not a direct call, so that the worker's start runs in the heartbeat thread
    // whichever thread asks for it.
    emit startHeartBeat();
}

QString DjangoService::mdmInformationPath(const QString& machineFingerprint, bool requestInventoryInfo, int priority)
{
    // Fingerprint "a/b" with inventory requested and priority 2 gives
    // "api/osx_mdm_information/a%2Fb?request_inv_info=1&priority=2"; unencoded, the slash would
    // add a path segment.
    return QStringLiteral("api/osx_mdm_information/") + encodedUrlPart(machineFingerprint)
           + QStringLiteral("?request_inv_info=") + (requestInventoryInfo ? QLatin1Char('1') : QLatin1Char('0'))
           + QStringLiteral("&priority=") + QString::number(priority);
}

QString DjangoService::packageHashesPath(const QString& platform, const QString& application)
{
    // Both values are encoded separately: platform "a&b" becomes "a%26b" and cannot begin a
    // parameter of its own.
    return QStringLiteral("api/get-package-hashes?platform=") + encodedUrlPart(platform) + QStringLiteral("&app=")
           + encodedUrlPart(application);
}

QString DjangoService::personalRecoveryKeyPath(const QString& machineFingerprint)
{
    return QStringLiteral("apple/filevault2/personal_recovery_key/") + encodedUrlPart(machineFingerprint);
}

NetworkReply DjangoService::setMDMInformation(const QString& machineFingerprint, const QMap<QString, QVariant>& report,
                                              bool requestInventoryInfo, int priority)
{
    return blockingPost(mdmInformationPath(machineFingerprint, requestInventoryInfo, priority), QVariant(report),
                        std::chrono::milliseconds(0));
}

NetworkReply DjangoService::blockingGetPackageHashes(const QString& platform, const QString& application)
{
    return blockingGet(packageHashesPath(platform, application), CertAndPKey());
}

namespace {

const QString kInviteEmailAttributesPath = QStringLiteral("api/invite_email_attributes");
const QString kEMMFRPEmailAttributesPath = QStringLiteral("android/emm/frp_verification_email_attributes");
const QString kOrganizationInfoPath = QStringLiteral("api/organization_info");

bool failed(const NetworkReply& reply)
{
    // Success is judged by the error text and not by the status code;
    // getBlockingEMMFRPEmailAttributes tests the status instead.
    return !reply.errorString.isEmpty();
}

QVariant stringListBody(const QList<QString>& texts)
{
    // The elements are wrapped one by one to form the list that becomes the JSON array; order and
    // duplicates are kept.
    QVariantList list;
    list.reserve(texts.size());
    for (const QString& text : texts)
        list.append(text);
    return list;
}

} // namespace

EmailInvitationTemplatePreferencesVPP DjangoService::getBlockingInviteEmailAttributes()
{
    const NetworkReply reply = blockingGet(kInviteEmailAttributesPath);
    if (failed(reply))
        return EmailInvitationTemplatePreferencesVPP(QString(), QString());
    // toMap gives an empty map when the reply is not a JSON object, so fromVariant is still
    // called, with no entries.
    return EmailInvitationTemplatePreferencesVPP::fromVariant(reply.json.toMap());
}

NetworkReply DjangoService::setInviteEmailAttributes(const EmailInvitationTemplatePreferences& preferences)
{
    return blockingPut(kInviteEmailAttributesPath, QVariant(preferences.toVariant()), AdminInfo());
}

EmailInvitationTemplatePreferencesEMM DjangoService::getBlockingEMMFRPEmailAttributes()
{
    const NetworkReply reply = blockingGet(kEMMFRPEmailAttributesPath);
    // Any 2xx status counts, so 204 passes while 304 is logged and gives the empty template.
    if (reply.status < 200 || reply.status > 299) {
        LOG_FATAL("[Blocking network request] Unable to retrieve EMM FRP preferences from server.  Server response (%1): %2",
                 reply.status, reply.errorMessage());
        return EmailInvitationTemplatePreferencesEMM(QString(), QString());
    }
    return EmailInvitationTemplatePreferencesEMM::fromVariant(reply.json.toMap());
}

NetworkReply DjangoService::setEMMFRPEmailAttributes(const EmailInvitationTemplatePreferences& preferences)
{
    return blockingPut(kEMMFRPEmailAttributesPath, QVariant(preferences.toVariant()), AdminInfo());
}

OrganizationInfo DjangoService::getOrganizationInfo()
{
    const NetworkReply reply = blockingGet(kOrganizationInfoPath);
    if (failed(reply))
        return OrganizationInfo();
    return OrganizationInfo(reply.json.toMap());
}

NetworkReply DjangoService::setOrganizationInfo(const OrganizationInfo& info)
{
    return blockingPut(kOrganizationInfoPath, toVariant(info), AdminInfo());
}

QString DjangoService::getBlockingOrganizationPhone()
{
    // Each call makes a full blocking request for the organisation record; when it fails, the
    // phone comes from an empty record.
    return getOrganizationInfo().organizationPhone();
}

JsonObjectList<VPPTokenSettings> DjangoService::getVPPServiceTokens()
{
    const NetworkReply reply = blockingGet(QStringLiteral("api/fetch_vpp_service_tokens"));
    if (failed(reply))
        return {};
    return JsonObjectList<VPPTokenSettings>::fromVariant(reply.json.toList());
}

NetworkReply DjangoService::blockingCreateDashboardSingleAnnotation(const QList<QString>& tags,
                                                                   const QString& description, long long time)
{
    // The time stays a 64-bit number: milliseconds since the epoch, such as 1700000000000, do not
    // fit into 32 bits.
    const QVariantMap body{{QStringLiteral("tags"), stringListBody(tags)},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("time"), qint64(time)}};
    return blockingPost(QStringLiteral("dashboard_datasource/create_single_annotation"), QVariant(body), AdminInfo());
}

NetworkReply DjangoService::blockingUpdateDashboardAnnotationToRegion(const QList<QString>& tags,
                                                                     const QString& description, long long timeEnd,
                                                                     long long annotationId)
{
    // Only the end time is sent; the existing annotation is picked out by "annotation_id".
    const QVariantMap body{{QStringLiteral("tags"), stringListBody(tags)},
                           {QStringLiteral("description"), description},
                           {QStringLiteral("timeEnd"), qint64(timeEnd)},
                           {QStringLiteral("annotation_id"), qint64(annotationId)}};
    return blockingPost(QStringLiteral("dashboard_datasource/update_annotation"), QVariant(body), AdminInfo());
}

NetworkReply DjangoService::blockingStartOperation(const ObjectKey& key, const QString& action)
{
    // The object travels as its restriction resource text. The "id" in the reply has to be kept by
    // the caller, since blockingStopOperation needs it to end the operation.
    const QVariantMap body{{QStringLiteral("resource"), key.toRestrictionResource()},
                           {QStringLiteral("action"), action}};
    return blockingPost(QStringLiteral("restrictions/operations/"), QVariant(body), AdminInfo());
}

NetworkReply DjangoService::blockingStopOperation(unsigned long long id)
{
    // Id 7 gives "restrictions/operations/7/". A decimal number holds no character that needs
    // percent-encoding.
    return blockingDelete(QStringLiteral("restrictions/operations/") + QString::number(id) + QLatin1Char('/'));
}

} // namespace HX
