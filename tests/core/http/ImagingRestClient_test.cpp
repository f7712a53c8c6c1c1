// The class-wide registry of imaging-appliance clients and its alignment with the appliance list.

#include "core/http/ImagingRestClient.h"
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {
// A null uuid leaves the field unset, while "" sets it to an empty text, so both forms of a
// missing key can be built.
gpb_server::DjangoServerDataList records(std::initializer_list<std::pair<const char*, const char*>> uuidAndHost)
{
    gpb_server::DjangoServerDataList list;
    for (const auto& [uuid, host] : uuidAndHost) {
        auto* r = list.add_items();
        if (uuid)
            r->set_uuid(uuid);
        r->set_host(host);
        r->set_server_ssl_port(20445);
    }
    return list;
}
} // namespace

TEST(ImagingRestClientRegistry, ListUpdatesAddConfigureAndRemove)
{
    // Two records share u2; they are applied in list order, so h2 is replaced by h3.
    ImagingRestClient::updateServerList(records({{"u1", "h1"}, {"u2", "h2"}, {"u2", "h3"}}), false);
    EXPECT_TRUE(ImagingRestClient::exists(QStringLiteral("u1")));
    EXPECT_EQ(ImagingRestClient::instance(QStringLiteral("u2"))->host(), QStringLiteral("h3")); // the later record
    // The QPointer becomes null when the client is destroyed, so the deletion can be seen without
    // touching a dead object.
    QPointer<ImagingRestClient> first = ImagingRestClient::instance(QStringLiteral("u1"));

    ImagingRestClient::updateServerList(records({{"u2", "h2"}}), false);
    EXPECT_FALSE(ImagingRestClient::exists(QStringLiteral("u1")));
    // The key is gone at once, but the object may wait for a deferred delete. No event loop runs
    // here, so those events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    // The registry is shared by the whole class; an empty list also clears it for the next test.
    ImagingRestClient::updateServerList(records({}), false);
    EXPECT_FALSE(ImagingRestClient::exists(QStringLiteral("u2")));
}

TEST(ImagingRestClientRegistry, RecordsWithoutUuidNeverUseAnEmptyKeyAndUnknownKeysAreIgnored)
{
    ImagingRestClient::updateServerList(records({{nullptr, "h"}, {"", "h2"}}), false);
    EXPECT_FALSE(ImagingRestClient::exists(QString()));
    // Destroying an unknown key must neither fail nor create an entry for it.
    ImagingRestClient::destroyInstance(QStringLiteral("unknown"));
    EXPECT_FALSE(ImagingRestClient::exists(QStringLiteral("unknown")));
    ImagingRestClient::updateServerList(records({}), false);
    EXPECT_FALSE(ImagingRestClient::exists(QString()));
}
