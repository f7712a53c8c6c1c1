/*
 * Turns administrative operations into single blocking requests of the inherited client: a
 * relative path, an id appended where one object is addressed, and a variant body built from the
 * arguments. The POSTs pass a default-constructed AdminInfo, while the PATCH and GET calls take no
 * such argument. Replies are returned unexamined, so a caller has to check them for failure. The
 * endpoint methods are const and keep nothing between calls. Two static helpers build query text
 * and need no instance.
 */
#include "core/http/HXDidadRestClient.h"

#include "core/foundation/HXSingleton.h"
#include "core/http/UrlParts.h"

#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

namespace {

// Common body of the two bulk moves. The parent comes in as a variant so that "no parent"
// (invalid) stays distinct from the number 0; both keys are present even when the list is empty.
QVariantMap itemsWithParent(const QVariantList& items, const QVariant& parentId)
{
    return QVariantMap{{QStringLiteral("items"), items}, {QStringLiteral("parent_id"), parentId}};
}

// QUrlQuery writes a null value as a bare key; an empty one keeps its "=".
QString nonNull(const QString& value)
{
    // A null and an empty QString compare equal, so only isNull tells them apart; the literal is
    // empty but not null.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

HXDidadRestClient::HXDidadRestClient() : DjangoRestClient(QString(), 0, QString(), PeerVerificationAuto)
{
}

HXDidadRestClient::~HXDidadRestClient() = default;

HXDidadRestClient* HXDidadRestClient::instance()
{
    // The constructor is public as well, so a client built directly is a different object from
    // this shared one.
    return HX::HXSingleton<HXDidadRestClient>::instance();
}

NetworkReply HXDidadRestClient::blockingMoveUserCloneGroups(const QVariantList& items, ucgid_t parentId) const
{
    // ucgid_t's variant is invalid for 0, which JSON writes as null.
    const QVariant parent = parentId;
    return blockingPost(QStringLiteral("devices/v1/devices/bulk-move"), QVariant(itemsWithParent(items, parent)),
                        AdminInfo());
}

NetworkReply HXDidadRestClient::blockingNewClientsAdded() const
{
    // An empty map rather than an invalid variant, so the body is a JSON object without members.
    return blockingPost(QStringLiteral("devices/internal/devices/added"), QVariant(QVariantMap()), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingMoveFilesetOrGroups(const QVariantList& items, unsigned parentId) const
{
    // A plain unsigned always makes a valid variant, so parent 0 goes out here as the number 0,
    // not as null as in blockingMoveUserCloneGroups.
    return blockingPost(QStringLiteral("payloads/v1/payloads/bulk-move"),
                        QVariant(itemsWithParent(items, QVariant(parentId))), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingCreateSmartGroup(const QVariantMap& group) const
{
    // The query is part of the path text, so a further parameter would have to be joined with "&".
    return blockingPost(QStringLiteral("devices/v1/smart-groups?from_native=1"), QVariant(group), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingPatchSmartGroup(ucgid_t id, const QVariantMap& changes) const
{
    // The number has to stand before the query: id 42 gives
    // "devices/v1/smart-groups/42?from_native=1".
    return blockingPatch(QStringLiteral("devices/v1/smart-groups/") + QString::number(id.id)
                             + QStringLiteral("?from_native=1"),
                         QVariant(changes));
}

NetworkReply HXDidadRestClient::blockingCreateUserGroup(const QVariantMap& group) const
{
    return blockingPost(QStringLiteral("devices/v1/groups"), QVariant(group), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingPatchUserCloneGroup(ucgid_t id, const QVariantMap& changes) const
{
    // The id travels only in the path; the map is sent as given and the id is not added to it.
    return blockingPatch(QStringLiteral("devices/v1/devices/") + QString::number(id.id), QVariant(changes));
}

NetworkReply HXDidadRestClient::blockingCreateFilesetOrGroup(const QVariantMap& payload) const
{
    return blockingPost(QStringLiteral("payloads/v1/payloads"), QVariant(payload), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingPatchFilesetOrGroup(unsigned id, const QVariantMap& changes) const
{
    return blockingPatch(QStringLiteral("payloads/v1/payloads/") + QString::number(id), QVariant(changes));
}

NetworkReply HXDidadRestClient::blockingDeleteFilesetsGroups(const std::vector<unsigned>& ids) const
{
    // Order and duplicates are kept, so {3, 7, 3} is sent as [3, 7, 3]. An empty vector still
    // sends a request, with an empty list.
    QVariantList items;
    items.reserve(qsizetype(ids.size()));
    for (unsigned id : ids)
        items.append(id);
    return blockingPost(QStringLiteral("payloads/v1/payloads/bulk-delete"),
                        QVariant(QVariantMap{{QStringLiteral("items"), items}}), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingRestartWindowsDevice(const QVariantList& ids) const
{
    return blockingPost(QStringLiteral("devices/v1/devices/windows-restart"),
                        QVariant(QVariantMap{{QStringLiteral("ids"), ids}}), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingGetSourcesCreateVppPayloads() const
{
    return blockingGet(QStringLiteral("sources/internal/apple/status/build-vpp-payloads"));
}

NetworkReply HXDidadRestClient::blockingClientNamesValidForImaging(const QStringList& names) const
{
    return blockingPost(QStringLiteral("devices/v1/devices/device-names-valid-for-imaging"),
                        QVariant(QVariantMap{{QStringLiteral("device_names"), names}}), AdminInfo());
}

NetworkReply HXDidadRestClient::blockingVerifyViaNotification(const std::vector<ucgid_t>& ids) const
{
    QVariantList items;
    items.reserve(qsizetype(ids.size()));
    // An id of 0 keeps its place as a null entry instead of being dropped: {5, 0} becomes [5,
    // null].
    for (const ucgid_t& id : ids)
        items.append(id.toVariant());
    return blockingPost(QStringLiteral("devices/v1/devices/verify"), QVariant(QVariantMap{{QStringLiteral("ids"), items}}),
                        AdminInfo());
}

QString HXDidadRestClient::buildQueryParameterString(const std::map<QString, QString>& parameters)
{
    // QUrlQuery takes its items as already encoded and leaves "#", "+" and "%XX" alone, so a
    // value could end the query, turn into a space or into another character: encode each text
    // whole and keep it encoded on the way out.
    QUrlQuery query;
    // The map's sorted keys make the text the same for equal parameters. nonNull wraps the encoded
    // value, so {"a": "x&y", "b": ""} gives "a=x%26y&b=".
    for (const auto& [key, value] : parameters)
        query.addQueryItem(HX::encodedUrlPart(key), nonNull(HX::encodedUrlPart(value)));
    return query.query(QUrl::FullyEncoded);
}

QString HXDidadRestClient::buildQueryParameterString(const QList<unsigned>& items)
{
    QStringList numbers;
    numbers.reserve(items.size());
    for (unsigned item : items)
        numbers.append(QString::number(item));
    QUrlQuery query;
    // Digits and commas need no encoding, so {4, 9} gives "items=4,9". Joining an empty list may
    // give a null string, which nonNull turns into an empty one to keep the "=".
    query.addQueryItem(QStringLiteral("items"), nonNull(numbers.join(QLatin1Char(','))));
    return query.query();
}
