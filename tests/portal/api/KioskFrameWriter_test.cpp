// The writer's frame: big-endian length of the compact UTF-8 JSON, non-ASCII as itself.
#include "portal/src/api/KioskFrameWriter.h"

#include "support/PortalTestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonDocument>

namespace {

// Encodes messages and checks the bytes that reach a device: encode() gives the payload alone,
// while write() puts the length before it and returns false when the device refuses.
TEST(KioskFrameWriter, CompactUtf8WithItsLength)
{
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::filesetReq;
    wrapper.filesetReq = FilesetRequest{QString::fromUtf8("Zoë ✓"), false};
    const QByteArray payload = KioskFrameWriter::encode(wrapper);
    EXPECT_TRUE(payload.contains("\"logged_in_user_name\":\"Zo\xc3\xab \xe2\x9c\x93\"")) << payload.toStdString();
    EXPECT_FALSE(payload.contains('\n'));
    EXPECT_FALSE(payload.contains("\\u"));
    EXPECT_EQ(QJsonDocument::fromJson(payload).object(), wrapper.toJson());

    QBuffer device;
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(KioskFrameWriter::write(device, wrapper));
    // A second frame follows directly, so the comparison below would catch a separator or a length
    // that counts its own four bytes.
    KioskFrameWriter::write(device, wrapper);
    const QByteArray bytes = device.data();
    // Counts bytes, not characters: the name above has five characters but takes eight bytes.
    const quint32 length = payload.size();
    const char raw[] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    const QByteArray header(raw, 4);
    EXPECT_EQ(bytes, header + payload + header + payload);
}

TEST(KioskFrameWriter, RefusingDeviceIsReported)
{
    // Never opened, so the buffer takes no bytes.
    QBuffer closed;
    MsgWrapper wrapper;
    wrapper.msgType = MsgType::verifyReq;
    EXPECT_FALSE(KioskFrameWriter::write(closed, wrapper));
}

} // namespace
