#pragma once
// The process-wide client of the server's newer web service (devices, payloads, groups, portal
// information), addressed at the server root. Unconfigured until the server's MDM service record
// arrives: every request then goes to a URL without host and fails in the transport.
//
// The daemon sends its portal requests through the asynchronous members below and its rollout
// requests through the inherited verbs; the blocking endpoints serve the administration side. Bodies go as JSON with no
// administrator identity and the transport's default time-out; replies come back as they are.

#include "core/foundation/ucgid_t.h"
#include "core/http/DjangoRestClient.h"
#include "core/http/NetworkReply.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

class HXDidadRestClient : public DjangoRestClient {
    // No Q_OBJECT: it shares DjangoRestClient's meta object and class name.
public:
    HXDidadRestClient();
    ~HXDidadRestClient() override;

    static HXDidadRestClient* instance();

    // POST "devices/v1/devices/bulk-move": {"items": items, "parent_id": id, or null for 0}.
    NetworkReply blockingMoveUserCloneGroups(const QVariantList& items, ucgid_t parentId) const;
    // POST "devices/internal/devices/added": {}.
    NetworkReply blockingNewClientsAdded() const;
    // POST "payloads/v1/payloads/bulk-move": {"items": items, "parent_id": id}.
    NetworkReply blockingMoveFilesetOrGroups(const QVariantList& items, unsigned parentId) const;
    // POST "devices/v1/smart-groups?from_native=1": the group.
    NetworkReply blockingCreateSmartGroup(const QVariantMap& group) const;
    // PATCH "devices/v1/smart-groups/<id>?from_native=1": the changes.
    NetworkReply blockingPatchSmartGroup(ucgid_t id, const QVariantMap& changes) const;
    // POST "devices/v1/groups": the group.
    NetworkReply blockingCreateUserGroup(const QVariantMap& group) const;
    // PATCH "devices/v1/devices/<id>": the changes.
    NetworkReply blockingPatchUserCloneGroup(ucgid_t id, const QVariantMap& changes) const;
    // POST "payloads/v1/payloads": the payload.
    NetworkReply blockingCreateFilesetOrGroup(const QVariantMap& payload) const;
    // PATCH "payloads/v1/payloads/<id>": the changes.
    NetworkReply blockingPatchFilesetOrGroup(unsigned id, const QVariantMap& changes) const;
    // POST "payloads/v1/payloads/bulk-delete": {"items": the ids in order}.
    NetworkReply blockingDeleteFilesetsGroups(const std::vector<unsigned>& ids) const;
    // POST "devices/v1/devices/windows-restart": {"ids": ids}.
    NetworkReply blockingRestartWindowsDevice(const QVariantList& ids) const;
    // GET "sources/internal/apple/status/build-vpp-payloads".
    NetworkReply blockingGetSourcesCreateVppPayloads() const;
    // POST "devices/v1/devices/device-names-valid-for-imaging": {"device_names": names}.
    NetworkReply blockingClientNamesValidForImaging(const QStringList& names) const;
    // POST "devices/v1/devices/verify": {"ids": the ids in order, null for 0}.
    NetworkReply blockingVerifyViaNotification(const std::vector<ucgid_t>& ids) const;

    // The portal's requests, asynchronous (RestClient::get): the callback gets the reply in the
    // receiver's thread, and none when the receiver is gone first.
    // GET "kiosk/v2/desktop/<fingerprint>/information".
    template <typename Receiver, typename Callback>
    void getKioskInformation(const QString& fingerprint, Receiver* receiver, Callback callback) const
    {
        get(QStringLiteral("kiosk/v2/desktop/%1/information").arg(fingerprint), receiver, callback);
    }
    // GET "kiosk/v2/desktop/<fingerprint>/users-to-invite".
    template <typename Receiver, typename Callback>
    void getKioskUsersToInvite(const QString& fingerprint, Receiver* receiver, Callback callback) const
    {
        get(QStringLiteral("kiosk/v2/desktop/%1/users-to-invite").arg(fingerprint), receiver, callback);
    }
    // GET "api/organization_info".
    template <typename Receiver, typename Callback>
    void getOrganizationInformation(Receiver* receiver, Callback callback) const
    {
        get(QStringLiteral("api/organization_info"), receiver, callback);
    }

    // One query item per pair, in key order, joined as QUrlQuery does; every key and value is
    // percent-encoded whole, so none can add an item, end the query or change its own text.
    static QString buildQueryParameterString(const std::map<QString, QString>& parameters);
    // "items=<n>,<n>,..." in decimal; "items=" for an empty list.
    static QString buildQueryParameterString(const QList<unsigned>& items);
};
