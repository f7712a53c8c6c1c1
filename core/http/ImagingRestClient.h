#pragma once
// Client of one imaging appliance, below "imaging/" on the appliance's web service, with
// strict certificate checking. The clients live in a class-wide registry keyed by appliance,
// kept in line with the appliance records of the server preferences; the registry belongs to
// one thread and has no lock.
//
// Endpoints (no administrator headers, no client certificate):
//   PUT  "imaging/set_shared_key/"     body: the key as a JSON string; blocking
//   POST "imaging/set_admin_settings/" body: {"user": ..., "pwd": ...}; asynchronous
//   GET  "imaging/get_information/";   asynchronous, ends in serverInfoFetched

#include "core/http/DjangoRestClient.h"
#include "core/http/NetworkReply.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace gpb_server {
class DjangoServerDataList;
}

class ImagingRestClient : public DjangoRestClient {
    Q_OBJECT
public:
    explicit ImagingRestClient(const QString& applianceKey);
    ~ImagingRestClient() override;

    // Registry: the key's client, created and entered when absent.
    static ImagingRestClient* instance(const QString& applianceKey);
    // Deferred delete of the key's client and removal of the key; nothing for an unknown key.
    static void destroyInstance(const QString& applianceKey);
    static bool exists(const QString& applianceKey);
    // Configures a client per record (keyed by uuid, or a new key when it has none) and
    // removes the clients no record lists.
    static void updateServerList(const gpb_server::DjangoServerDataList& records, bool checkNow);

    NetworkReply blockingUpdateSharedKey(const QString& key);
    void updateAdminUserData(const QString& user, const QString& password);
    void getServerInfo();

    QString applianceKey() const { return m_applianceKey; }

signals:
    void serverInfoFetched(const QString& applianceKey, const QMap<QString, QVariant>& information);

private:
    void adminUserDataUpdated(const NetworkReply& reply);
    void slotServerInfoFetched(const NetworkReply& reply);

    static QMap<QString, ImagingRestClient*>& registry();

    QString m_applianceKey;
};
