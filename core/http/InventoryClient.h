#pragma once
// Client of the server's inventory service, below "inv/api/v1/": device records, custom-field
// variables, macOS configuration profiles, usage analytics and client versions for the daemon;
// client lists, notification settings, imaging mappings, fileset lists and the inventory
// schema for the administration side. One process-wide instance
// (HX::HXSingleton<InventoryClient>::instance()), living in the main thread; its asynchronous
// callbacks run there. "127.0.0.1" port 20445 until configured with the server's inventory
// settings.
//
// Texts from outside (device ids, profile ids, the profile suffix, client ids, model names)
// are percent-encoded into their path segment or query value, so that no "/", "?", "&" or "#"
// in them can change which resource is asked for. A path argument that is "." or ".." (which
// encoding cannot hide: "%2E" is read as ".") sends nothing; the reply says it was refused.
//
// The schema retrieval (buildMetadata) fills the component registry, the field-type operator
// table and the report metadata, one reply after the other; it runs only while the client
// counts as online.

#include "core/foundation/HalvexVersion.h"
#include "core/http/DjangoRestClient.h"
#include "core/http/UrlParts.h"
#include "core/http/NetworkReply.h"
#include "model/HXIClient.h"
#include "model/HXIFileset.h"
#include "model/JsonObjectList.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <type_traits>

class EmailNotificationPreferences;
class ImagingMappings;

class InventoryClient : public DjangoRestClient {
    Q_OBJECT
public:
    InventoryClient();
    ~InventoryClient() override;

    // PATCH of the record's map, without U+0000 in its texts; `timeout` applies when above 0,
    // else the transport's own.
    NetworkReply blockingUpdateClient(const HXIClient& client,
                                      std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    template <typename Receiver, typename Callback>
    void updateClient(const HXIClient& client, Receiver* receiver, Callback callback)
    {
        const QString deviceId = client.getDevice_id();
        if (HX::isDotSegment(deviceId)) {
            // Queued like a reply, and dropped like one when the receiver goes first.
            QMetaObject::invokeMethod(
                receiver,
                [receiver, callback, reply = refused(deviceId)]() {
                    if constexpr (std::is_member_function_pointer_v<Callback>)
                        (receiver->*callback)(reply);
                    else
                        callback(reply);
                },
                Qt::QueuedConnection);
            return;
        }
        patch(clientPath(deviceId), receiver, callback, clientBody(client));
    }
    NetworkReply blockingResolveClientVariables(const QString& deviceId, const QStringList& names,
                                                std::chrono::milliseconds timeout);
    // The reply's body is the profile. An empty suffix adds no segment.
    NetworkReply blockingDownloadMacProfile(const QString& profileId, const QString& device, const QString& suffix);
    NetworkReply sendAnalytics(const QString& id, const QVariantMap& data);
    // The version the server names for the client; this program's own version when the id is
    // empty (nothing is sent) or the request failed.
    HalvexVersion clientVersion(const QString& clientId);
    NetworkReply blockingUpdateOrCreateClients(const JsonObjectList<HXIClient>& clients, const QString& modelName,
                                               const QString& iosType, bool alreadyLocked);
    // A default record when the request failed (logged).
    EmailNotificationPreferences blockingGetNotificationPreferences();
    // True when the server accepted the settings; a failure is logged.
    bool blockingSetNotificationPreferences(const EmailNotificationPreferences& preferences);
    // The valid mappings of the reply, in order; `ok` false (and an empty list) when the
    // request failed (logged).
    QList<ImagingMappings> blockingGetImagingMappings(const QList<unsigned>& imageTypes, bool& ok);
    NetworkReply blockingSendFilesets(const JsonObjectList<HXIFileset>& filesets);

    template <typename Receiver, typename Callback>
    void getComponents(Receiver* receiver, Callback callback)
    {
        get(QStringLiteral("component/"), receiver, callback);
    }
    template <typename Receiver, typename Callback>
    void getFieldType(Receiver* receiver, Callback callback)
    {
        get(QStringLiteral("field_type/"), receiver, callback);
    }
    template <typename Receiver, typename Callback>
    void getReportMetadata(Receiver* receiver, Callback callback)
    {
        get(QStringLiteral("notifications/report_metadata/"), receiver, callback);
    }

    // The administration side's query executor: a saved query, and one page of a query run in
    // memory (its document as the body) or of a saved one. `pageString` supplies
    // toHttpQueryString(), whose names and values arrive encoded.
    template <typename Receiver, typename Callback>
    void getQuery(quint32 id, Receiver* receiver, Callback callback)
    {
        get(QStringLiteral("query/") + QString::number(id), receiver, callback);
    }
    template <typename QueryT, typename Receiver, typename Callback, typename PageString>
    void execInMemQuery(const QueryT& query, Receiver* receiver, Callback callback, const PageString& pageString)
    {
        post(QStringLiteral("query_result/") + pageString.toHttpQueryString(), receiver, callback, query.toVariant());
    }
    template <typename Receiver, typename Callback, typename PageString>
    void execDBQuery(quint32 id, Receiver* receiver, Callback callback, const PageString& pageString)
    {
        get(QStringLiteral("query_result/") + QString::number(id) + pageString.toHttpQueryString(), receiver,
            callback);
    }

    // Paths below the prefix, with each outside text percent-encoded.
    static QString clientPath(const QString& deviceId);
    static QString macProfilePath(const QString& profileId, const QString& device, const QString& suffix);
    static QString imagingMappingsPath(const QList<unsigned>& imageTypes);

    void runIfOnline() override;

Q_SIGNALS:
    // The last step of the schema retrieval has stored the report metadata.
    void buildMetadataFinished();

public Q_SLOTS:
    // Starts the schema retrieval when the client counts as online; otherwise nothing.
    void buildMetadata();

private:
    static QVariant clientBody(const HXIClient& client);
    // The reply of a request that was not sent because of that path argument (logged).
    static NetworkReply refused(const QString& argument);

    void componentsReceived(const NetworkReply& reply);
    void fieldTypesReceived(const NetworkReply& reply);
    void reportMetadataReceived(const NetworkReply& reply);
};
