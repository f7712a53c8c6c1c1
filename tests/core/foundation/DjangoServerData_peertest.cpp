// Our encoding of the server's web-service connection data, read back by protoc --decode_raw.
#include "halvex/hx_gpb/HXInventoryMessages.pb.h"

#include "support/Peer.h"

#include <gtest/gtest.h>

namespace {

// A nonzero exit is recorded without ending the test, so the caller's comparison still runs on
// whatever protoc printed.
QString decodeRaw(const std::string& bytes)
{
    QByteArray out, err;
    const int rc = hxtest::runProgram(QStringLiteral("protoc"), {QStringLiteral("--decode_raw")}, &out, &err, 30000,
                                      QByteArray::fromStdString(bytes));
    EXPECT_EQ(rc, 0) << err.toStdString();
    return QString::fromUtf8(out);
}

} // namespace

// Raw decoding knows no field names, so this pins field numbers and wire values. Setting
// enable_server to false writes "5: 0" instead of leaving the field out.
TEST(DjangoServerDataWire, MatchesProtocDecodeRaw)
{
    gpb_server::DjangoServerData data;
    data.set_host("server.example");
    data.set_server_ssl_port(443);
    data.set_shared_secret("s3");
    data.set_enable_server(false);
    // decode_raw guesses nested messages from bytes; this text cannot parse as one.
    data.set_uuid("7F4C2E1A-0000-4000-8000-000000000001");
    data.set_user_data("d");
    data.set_machine_id("m-1");
    EXPECT_EQ(decodeRaw(data.SerializeAsString()).toStdString(),
              "1: \"server.example\"\n"
              "2: 443\n"
              "4: \"s3\"\n"
              "5: 0\n"
              "6: \"7F4C2E1A-0000-4000-8000-000000000001\"\n"
              "7: \"d\"\n"
              "8: \"m-1\"\n");
}

TEST(DjangoServerDataWire, DefaultsAreNotWrittenAndNegativePortsAreTenByteVarints)
{
    gpb_server::DjangoServerData data;
    EXPECT_EQ(data.host(), "localhost");
    EXPECT_EQ(data.server_ssl_port(), 20445);
    EXPECT_TRUE(data.enable_server());
    EXPECT_EQ(data.SerializeAsString(), "");

    // A negative value is sign-extended to 64 bits before encoding. At 7 bits per byte that takes
    // ten bytes, and the tag adds one, hence 11. Without the schema protoc prints the same bits
    // unsigned, as 2^64 - 1.
    data.set_server_ssl_port(-1);
    const std::string bytes = data.SerializeAsString();
    EXPECT_EQ(bytes.size(), 11u);
    EXPECT_EQ(decodeRaw(bytes).toStdString(), "2: 18446744073709551615\n");
}
