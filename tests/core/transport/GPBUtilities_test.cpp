// Framing on in-memory devices (what is consumed on each outcome), the write refusals, the
// byte conversions and the reflection helpers used for display.
#include "core/transport/GPBUtilities.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"
#include "halvex/hx_gpb/HXDjangoRestMessages.pb.h"
#include "halvex/hx_gpb/HXServerMessages.pb.h"
#include "halvex/hx_gpb/KioskProtocol.pb.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QtEndian>

#include <stdexcept>

using HX::GPBUtilities;
namespace gp = google::protobuf;

namespace {

QByteArray frame(const QByteArray& body)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), bytes.data());
    return bytes + body;
}

QByteArray lengthOnly(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    return bytes;
}

gpb_server::FilesetProperty property(unsigned id)
{
    gpb_server::FilesetProperty p;
    p.set_id(id);
    p.set_version(3);
    p.set_found(true);
    p.set_plist_data(std::string("<plist/>\0x", 10));
    return p;
}

struct ReadDevice {
    explicit ReadDevice(const QByteArray& bytes)
        : data(bytes)
        , buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
    }
    QByteArray data;
    QBuffer buffer;
};

} // namespace

TEST(GPBFrameRead, IncompleteFramesGiveNotEnoughDataAndConsumeNothing)
{
    const QByteArray body = GPBUtilities::convertToByteArray(property(1));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty device", QByteArray()},
        {"three length bytes", frame(body).left(3)},
        {"length and all but one body byte", frame(body).chopped(1)},
        {"4 length bytes of 10 and 9 of them", lengthOnly(10) + QByteArray(9, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool wait : {false, true}) {
            ReadDevice device(c.bytes);
            gpb_server::FilesetProperty read;
            EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, wait, 50, GPBUtilities::kNoMaxSize),
                      GPBUtilities::NotEnoughData);
            EXPECT_EQ(device.buffer.pos(), 0);
            EXPECT_EQ(GPBUtilities::readJsonMessageFromDevice(&device.buffer, read, wait, 50,
                                                              GPBUtilities::kNoMaxSize),
                      GPBUtilities::NotEnoughData);
            EXPECT_EQ(device.buffer.pos(), 0);
        }
    }
}

TEST(GPBFrameRead, MaximumIsInclusiveAndAnOversizedFrameStaysUnread)
{
    const QByteArray body(1001, '\0');
    {
        ReadDevice device(frame(body));
        gpb_client::FilesetStatus read;
        EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, 1000), GPBUtilities::ReadError);
        EXPECT_EQ(device.buffer.pos(), 0);
        EXPECT_EQ(GPBUtilities::readJsonMessageFromDevice(&device.buffer, read, false, 0, 1000),
                  GPBUtilities::ReadError);
        EXPECT_EQ(device.buffer.pos(), 0);
    }
    {
        gpb_client::FilesetStatus status;
        status.set_version(9);
        status.set_fs_revision_id(100);
        const QByteArray bytes = GPBUtilities::convertToByteArray(status);
        ReadDevice device(frame(bytes));
        gpb_client::FilesetStatus read;
        EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, unsigned(bytes.size())),
                  GPBUtilities::MessageRead);
        EXPECT_EQ(read.version(), 9u);
    }
}

TEST(GPBFrameRead, LengthBeyondWhatTheReaderCanCountIsRefusedWithoutWaiting)
{
    // Only the announcement is there: a reader that believed it would wait or allocate.
    for (quint32 length : {2147483644u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        ReadDevice device(lengthOnly(length) + QByteArray(16, 'x'));
        gpb_client::FilesetStatus read;
        EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, true, 30000, GPBUtilities::kNoMaxSize),
                  GPBUtilities::ReadError);
        EXPECT_EQ(device.buffer.pos(), 0);
    }
}

TEST(GPBFrameRead, BackToBackFramesAreReadOneAtATime)
{
    const QByteArray first = GPBUtilities::convertToByteArray(property(1));
    const QByteArray second = GPBUtilities::convertToByteArray(property(2));
    ReadDevice device(frame(first) + frame(second));
    gpb_server::FilesetProperty read;
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 1u);
    EXPECT_EQ(device.buffer.pos(), first.size() + 4);
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 2u);
    EXPECT_EQ(read.plist_data(), property(2).plist_data());
    EXPECT_TRUE(device.buffer.atEnd());
}

TEST(GPBFrameRead, EmptyFrameIsAnEmptyMessageUnlessFieldsAreRequired)
{
    ReadDevice device(frame(QByteArray()) + frame(QByteArray()));
    gpb_client::FilesetStatus status;
    status.set_version(4);
    EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, status, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_FALSE(status.has_version());
    gpb_server::FilesetProperty required;
    EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, required, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::ReadError);
    EXPECT_TRUE(device.buffer.atEnd());
}

TEST(GPBFrameRead, UnparsableFrameIsConsumedAndTheNextOneStillReads)
{
    const QByteArray good = GPBUtilities::convertToByteArray(property(5));
    const QByteArray bad[] = {
        QByteArray("\x0a\x7f", 2),                   // length-delimited field running past the frame
        QByteArray("\xff\xff\xff\xff\xff\xff", 6),   // unterminated varint tag
        good.left(good.size() - 1),                  // cut inside a field
        QByteArray("\x08\x01\x10\x02", 4),           // well-formed, but `found` is missing
    };
    for (const QByteArray& body : bad) {
        ReadDevice device(frame(body) + frame(good));
        gpb_server::FilesetProperty read;
        EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
                  GPBUtilities::ReadError);
        EXPECT_EQ(device.buffer.pos(), body.size() + 4);
        EXPECT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
                  GPBUtilities::MessageRead);
        EXPECT_EQ(read.id(), 5u);
    }
}

TEST(GPBFrameRead, LargeMessageCrossesChunkBoundaries)
{
    gpb_server::FilesetProperty big = property(8);
    std::string plist(3 * 524288 + 17, '\0');
    for (size_t i = 0; i < plist.size(); ++i)
        plist[i] = char(i * 31 + 7);
    big.set_plist_data(plist);
    ReadDevice device(frame(GPBUtilities::convertToByteArray(big)) + frame(GPBUtilities::convertToByteArray(property(9))));
    gpb_server::FilesetProperty read;
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.plist_data(), plist);
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 9u);
}

TEST(GPBFrameRead, ParseFromShortDeviceFailsInsteadOfSpinning)
{
    const QByteArray body = GPBUtilities::convertToByteArray(property(1));
    ReadDevice device(body.left(body.size() - 2));
    gpb_server::FilesetProperty read;
    EXPECT_FALSE(GPBUtilities::parseMessage(read, &device.buffer, unsigned(body.size())));
}

TEST(GPBFrameRead, JsonFrameWithMissingRequiredFieldOrBadTextIsAnErrorAndConsumed)
{
    const QByteArray good = R"({"id": 4, "version": 1, "found": false, "futureField": 3})";
    const QByteArray bodies[] = {R"({"id": 4, "version": 1})", R"({"id": 4,)", R"({"id": "four"})"};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.toStdString());
        ReadDevice device(frame(body) + frame(good));
        gpb_server::FilesetProperty read;
        EXPECT_EQ(GPBUtilities::readJsonMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
                  GPBUtilities::ReadError);
        EXPECT_EQ(device.buffer.pos(), body.size() + 4);
        EXPECT_EQ(GPBUtilities::readJsonMessageFromDevice(&device.buffer, read, false, 0, GPBUtilities::kNoMaxSize),
                  GPBUtilities::MessageRead);
        EXPECT_EQ(read.id(), 4u);
        EXPECT_FALSE(read.found());
    }
}

TEST(GPBFrameWrite, MessageLackingRequiredFieldWritesNothing)
{
    gpb_server::FilesetProperty incomplete;
    incomplete.set_id(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(GPBUtilities::writeMessage(incomplete, &buffer, 1000, true));
    EXPECT_FALSE(GPBUtilities::writeMessageNoWait(incomplete, &buffer));
    EXPECT_FALSE(GPBUtilities::writeJsonMessageNoWait(incomplete, &buffer));
    EXPECT_TRUE(bytes.isEmpty());

    gpb_kiosk::KioskCategoryResponse nested;
    auto* category = nested.add_categories();
    category->set_id(1);
    category->set_parent_id(0);
    EXPECT_FALSE(GPBUtilities::writeMessageNoWait(nested, &buffer));
    category->set_name("Office");
    EXPECT_TRUE(GPBUtilities::writeMessageNoWait(nested, &buffer));
    EXPECT_EQ(bytes, frame(GPBUtilities::convertToByteArray(nested)));
}

TEST(GPBFrameWrite, ClosedDeviceIsRefused)
{
    QBuffer closed;
    EXPECT_FALSE(GPBUtilities::writeMessage(property(1), &closed, 1000, true));
    EXPECT_FALSE(GPBUtilities::writeMessageNoWait(property(1), &closed));
    EXPECT_FALSE(GPBUtilities::writeJsonMessageNoWait(property(1), &closed));
    EXPECT_FALSE(HX::writeByteArrayImpl("x", &closed, 0, false, true));
}

TEST(GPBFrameWrite, FramesRoundTripThroughABuffer)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(GPBUtilities::writeMessage(property(1), &buffer, 1000, false));
    EXPECT_TRUE(GPBUtilities::writeJsonMessageNoWait(property(2), &buffer));
    EXPECT_TRUE(GPBUtilities::writeMessageNoWait(gpb_client::FilesetStatus(), &buffer));
    EXPECT_EQ(bytes.left(4), lengthOnly(quint32(GPBUtilities::convertToByteArray(property(1)).size())));
    EXPECT_TRUE(bytes.endsWith(lengthOnly(0)));
    buffer.seek(0);
    gpb_server::FilesetProperty read;
    ASSERT_EQ(GPBUtilities::readMessageFromDevice(&buffer, read, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 1u);
    ASSERT_EQ(GPBUtilities::readJsonMessageFromDevice(&buffer, read, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_EQ(read.id(), 2u);
    EXPECT_EQ(read.plist_data(), property(2).plist_data());
    gpb_client::FilesetStatus empty;
    EXPECT_EQ(GPBUtilities::readMessageFromDevice(&buffer, empty, false, 0, GPBUtilities::kNoMaxSize),
              GPBUtilities::MessageRead);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(GPBFrameWrite, JsonFrameIsIndentedWithJsonNamesAndEnumNames)
{
    gpb_client::FilesetScriptStatus script;
    script.set_file_id(3);
    script.set_script_type(gpb_client::FilesetScriptStatus::Installer);
    script.set_execution_date(5);
    script.set_exit_code(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(GPBUtilities::writeJsonMessageNoWait(script, &buffer));
    const QByteArray text = bytes.mid(4);
    EXPECT_EQ(qFromBigEndian<quint32>(bytes.constData()), quint32(text.size()));
    EXPECT_TRUE(text.contains("\n"));
    EXPECT_TRUE(text.contains("\"scriptType\": \"Installer\""));
    EXPECT_TRUE(text.contains("\"executionDate\""));
    EXPECT_TRUE(text.contains("\"exitCode\": 0")) << "set, so printed";
    EXPECT_FALSE(text.contains("scriptPath"));
}

TEST(GPBConversion, ByteArraysAndBuffers)
{
    EXPECT_TRUE(GPBUtilities::convertToByteArray(nullptr).isEmpty());
    EXPECT_TRUE(GPBUtilities::convertToByteArray(gpb_client::FilesetStatus()).isEmpty());
    const gpb_server::FilesetProperty p = property(12);
    const QByteArray bytes = GPBUtilities::convertToByteArray(&p);
    EXPECT_EQ(bytes.toStdString(), p.SerializeAsString());

    gpb_server::FilesetProperty a, b, c;
    EXPECT_TRUE(GPBUtilities::parseMessage(a, bytes));
    EXPECT_TRUE(GPBUtilities::parseMessage(b, bytes.toStdString()));
    EXPECT_TRUE(GPBUtilities::parseMessage(c, bytes.constData(), unsigned(bytes.size())));
    EXPECT_EQ(a.id(), 12u);
    EXPECT_EQ(b.plist_data(), p.plist_data());
    EXPECT_EQ(c.version(), 3u);
    EXPECT_FALSE(GPBUtilities::parseMessage(c, bytes.left(3)));
    EXPECT_FALSE(GPBUtilities::parseMessage(c, static_cast<const char*>(nullptr), 4u));
}

TEST(GPBConversion, ConvertFromJsonToleratesMissingRequiredFieldsAndUnknownOnes)
{
    gpb_server::FilesetProperty p;
    GPBUtilities::convertFromJson(&p, R"({"id": 7, "plistData": "PGEvPg==", "whatever": [1]})");
    EXPECT_EQ(p.id(), 7u);
    EXPECT_EQ(p.plist_data(), "<a/>");
    EXPECT_FALSE(p.IsInitialized());

    gpb_server::FilesetProperty untouched = property(3);
    GPBUtilities::convertFromJson(&untouched, "{not json");
    EXPECT_EQ(untouched.id(), 3u) << "a failed parse reports nothing and changes nothing";
    GPBUtilities::convertFromJson(nullptr, "{}");
}

TEST(GPBConversion, StreamOperators)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setByteOrder(QDataStream::LittleEndian);
        stream << static_cast<const gp::Message&>(property(6));
    }
    const QByteArray body = GPBUtilities::convertToByteArray(property(6));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), quint32(body.size()));
    EXPECT_EQ(bytes.mid(4), body);

    QBuffer closed;
    QDataStream refused(&closed);
    EXPECT_THROW(refused << static_cast<const gp::Message&>(property(6)), std::runtime_error);
}

TEST(GPBReflection, DisplayNames)
{
    hx_rest_server::IOSDevice device;
    EXPECT_EQ(GPBUtilities::displayName(device, QStringLiteral("device_name")), QStringLiteral("Device Name"));
    EXPECT_EQ(GPBUtilities::displayName(device, QStringLiteral("mac_address_en0")), QStringLiteral("Mac Address En0"));
    EXPECT_EQ(GPBUtilities::displayName(device, QStringLiteral("ucgid")), QStringLiteral("Halvex Client id"));
    EXPECT_EQ(GPBUtilities::displayName(device, QStringLiteral("no_such_field")), QString());
    EXPECT_EQ(GPBUtilities::displayName(nullptr), QString());
    EXPECT_EQ(GPBUtilities::underscoresToSpaces(QStringLiteral("a_b__c")), QStringLiteral("a b  c"));
    EXPECT_EQ(GPBUtilities::addCaps(QStringLiteral("device  name")), QStringLiteral("Device Name"));

    EXPECT_EQ(GPBUtilities::fieldName(device, 2), QStringLiteral("device_name"));
    EXPECT_EQ(GPBUtilities::fieldName(device, 9999), QString());

    const auto all = GPBUtilities::fieldList(hx_rest_server::MDMCommandStatus(), true);
    const auto singular = GPBUtilities::fieldList(hx_rest_server::MDMCommandStatus(), false);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first(), qMakePair(QStringLiteral("request_type"), QStringLiteral("Request Type")));
    EXPECT_LE(singular.size(), all.size());
    const auto kiosk = GPBUtilities::fieldList(gpb_kiosk::KioskCategoryResponse(), false);
    EXPECT_TRUE(kiosk.isEmpty()) << "its one field is repeated";
    EXPECT_EQ(GPBUtilities::fieldList(gpb_kiosk::KioskCategoryResponse(), true).size(), 1);
}

TEST(GPBReflection, ValuesFromFields)
{
    hx_rest_server::IOSDevice device;
    const gp::Reflection* r = device.GetReflection();
    const gp::Descriptor* d = device.GetDescriptor();
    auto value = [&](const char* name) { return GPBUtilities::valueFromField(r, device, d->FindFieldByName(name)); };

    EXPECT_TRUE(value("enroll_date").isNull()) << "unset optional";
    device.set_enroll_date(0);
    EXPECT_EQ(value("enroll_date"), QVariant(QStringLiteral("-")));
    device.set_enroll_date(1700000000);
    EXPECT_EQ(value("enroll_date").toDateTime(), QDateTime::fromSecsSinceEpoch(1700000000));
    device.set_cellular_technology(2);
    EXPECT_EQ(value("cellular_technology"), QVariant(QStringLiteral("CDMA")));
    device.set_cellular_technology(1);
    EXPECT_EQ(value("cellular_technology"), QVariant(QStringLiteral("GSM")));
    device.set_cellular_technology(0);
    EXPECT_EQ(value("cellular_technology"), QVariant(QStringLiteral("None")));
    device.set_cellular_technology(7);
    EXPECT_EQ(value("cellular_technology"), QVariant(qint32(7)));
    EXPECT_EQ(value("cellular_technology").metaType().id(), QMetaType::Int);
    device.set_ucgid(18446744073709551615ull);
    EXPECT_EQ(value("ucgid").toULongLong(), 18446744073709551615ull);
    device.set_device_name("iPad \xc3\xa9");
    EXPECT_EQ(value("device_name").toString(), QStringLiteral(u"iPad é"));
    device.set_unenrolled(true);
    EXPECT_EQ(value("unenrolled"), QVariant(true));
    device.set_device_capacity(1.5f);
    EXPECT_EQ(value("device_capacity").toFloat(), 1.5f);
    EXPECT_TRUE(GPBUtilities::valueFromField(r, device, nullptr).isNull());
    // A field of another message type is refused, not handed to reflection.
    EXPECT_TRUE(GPBUtilities::valueFromField(r, device, gpb_server::FilesetProperty::descriptor()->field(0)).isNull());

    gpb_server::FilesetProperty p;
    const auto* pr = p.GetReflection();
    EXPECT_EQ(GPBUtilities::valueFromField(pr, p, p.GetDescriptor()->FindFieldByName("id")), QVariant(0u))
        << "required fields always have a value";
    p.set_plist_data("<a/>");
    EXPECT_EQ(GPBUtilities::valueFromField(pr, p, p.GetDescriptor()->FindFieldByName("plist_data")),
              QVariant(QByteArray("PGEvPg==")));

    hx_rest_server::MDMCommandStatus command;
    const gp::FieldDescriptor* status = command.GetDescriptor()->FindFieldByName("status");
    command.GetReflection()->SetEnumValue(&command, status, status->enum_type()->value(0)->number());
    EXPECT_EQ(GPBUtilities::valueFromField(command.GetReflection(), command, status),
              QVariant(QString::fromStdString(status->enum_type()->value(0)->name())));
}

TEST(GPBReflection, SettingFieldsAndTheVariantMap)
{
    gpb_client::TickleResponse tickle;
    const gp::Descriptor* d = tickle.GetDescriptor();
    const gp::FieldDescriptor* reinstall = d->FindFieldByName("reinstall_filesets");
    ASSERT_NE(reinstall, nullptr);
    tickle.GetReflection()->AddUInt32(&tickle, reinstall, 99);
    GPBUtilities::setFieldValue(tickle.GetReflection(), &tickle, reinstall, QVariantList{1u, 2u, 3u});
    ASSERT_EQ(tickle.GetReflection()->FieldSize(tickle, reinstall), 3);
    EXPECT_EQ(tickle.GetReflection()->GetRepeatedUInt32(tickle, reinstall, 2), 3u);

    hx_rest_server::IOSDevice device;
    const gp::Reflection* r = device.GetReflection();
    const gp::Descriptor* dd = device.GetDescriptor();
    GPBUtilities::setFieldValue(r, &device, dd->FindFieldByName("enroll_date"),
                                QDateTime::fromSecsSinceEpoch(1600000000));
    EXPECT_EQ(device.enroll_date(), 1600000000u);
    GPBUtilities::setFieldValue(r, &device, dd->FindFieldByName("device_name"), QStringLiteral(u"é"));
    EXPECT_EQ(device.device_name(), "\xc3\xa9");
    GPBUtilities::setFieldValue(r, &device, dd->FindFieldByName("ucgid"), QVariant(quint64(1) << 40));
    EXPECT_EQ(device.ucgid(), quint64(1) << 40);
    GPBUtilities::setFieldValue(r, &device, dd->FindFieldByName("unenrolled"), true);
    EXPECT_TRUE(device.unenrolled());
    GPBUtilities::setFieldValue(r, &device, gpb_server::FilesetProperty::descriptor()->field(0), 5);

    const QVariantMap map = GPBUtilities::variantMapFromMessage(device);
    EXPECT_EQ(map.value(QStringLiteral("device_name")).toString(), QStringLiteral(u"é"));
    EXPECT_EQ(map.value(QStringLiteral("enroll_date")).toDateTime(), QDateTime::fromSecsSinceEpoch(1600000000));
    EXPECT_EQ(map.value(QStringLiteral("unenrolled")), QVariant(true));
    EXPECT_FALSE(map.contains(QStringLiteral("udid")));
    EXPECT_EQ(map.size(), 4);
}
