/*
 * Registering the protobuf type twice must give one id, and that id must serve lookup by name as
 * well as a QVariant round trip that keeps the host field.
 */
#include "core/foundation/GpbMetaTypes.h"

#include "halvex/hx_gpb/HXServerMessages.pb.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

namespace {

TEST(GpbMetaTypes, DjangoServerData)
{
    const int id = register_gpb_server_meta_types();
    EXPECT_EQ(register_gpb_server_meta_types(), id);
    EXPECT_EQ(QMetaType::fromName("gpb_server::DjangoServerData").id(), id);
    gpb_server::DjangoServerData data;
    data.set_host("relay.example");
    const QVariant v = QVariant::fromValue(data);
    EXPECT_EQ(v.typeId(), id);
    EXPECT_EQ(v.value<gpb_server::DjangoServerData>().host(), "relay.example");
}

} // namespace
