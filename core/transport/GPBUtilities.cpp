/*
 * Moves protobuf messages over Qt devices as frames, a 4-byte big-endian length followed by the
 * binary or JSON form, and gives generic access to message fields by reflection. Writers check the
 * message first and then share writeByteArrayImpl; readers share prepareReadMessageFromDevice,
 * which leaves the device at the first payload byte once the whole frame is there. A frame that is
 * still incomplete stays on the device untouched, so a read without waiting can be repeated later.
 * The field helpers turn values into QVariant for display and back, taking some meaning from the
 * field's name.
 */
#include "core/transport/GPBUtilities.h"

#include "core/foundation/GpbBytes.h"
#include "core/foundation/Logger.h"
#include "core/foundation/TextHelpers.h"
#include "core/foundation/qstr.h"
#include "core/transport/DeviceWait.h"
#include "core/transport/HXSocketInputStream.h"
#include "core/transport/RelaxedDescriptorPool.h"
#include "halvex/hx_gpb/HXGPBModelMessages.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message.h>
#include <google/protobuf/util/json_util.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QTcpSocket>
#include <QtEndian>

#include <climits>
#include <memory>
#include <stdexcept>

namespace gp = google::protobuf;

namespace HX {

namespace {

// True means that the message must not be written. The checks come before the first byte goes out,
// because a length without its payload would leave the reader out of step with the frames.
bool refuseForWrite(const gp::Message& message, QIODevice* device, const char* operation, bool quiet)
{
    if (!device || !device->isOpen()) {
        if (!quiet)
            LOG_WARN("[%1] Device not open", operation);
        return true;
    }
    if (!message.IsInitialized()) {
        if (!quiet)
            LOG_WARN("[%1] %2 lacks required fields: %3", operation, message.GetTypeName(),
                     message.InitializationErrorString());
        return true;
    }
    if (message.ByteSizeLong() > GPBUtilities::kMaxFrameLength) {
        if (!quiet)
            LOG_WARN("[%1] %2 too large for a frame", operation, message.GetTypeName());
        return true;
    }
    return false;
}

bool parseBuffer(gp::Message& message, const char* data, qint64 size)
{
    // The range is checked on the 64-bit size, before it is used as a buffer length.
    if (size < 0 || size > qint64(GPBUtilities::kMaxFrameLength))
        return false;
    return gpbFromBytes(message, QByteArrayView(data ? data : "", data ? size : 0));
}

template <typename T>
QVariant integerValue(const gp::FieldDescriptor* field, T value)
{
    const std::string& name = field->name();
    // The name alone decides, in upper or lower case, and "update" contains "date" too. For a
    // field named expiry_date, 0 gives "-" and 86400 gives 2 January 1970 in UTC.
    if (QString::fromStdString(name).toLower().contains(QLatin1String("date"))) {
        if (value == 0)
            return QStringLiteral("-");
        return QDateTime::fromSecsSinceEpoch(qint64(value));
    }
    // Unlike the date test this one is case-sensitive. A number without a name, such as 3, falls
    // through and is returned as it is.
    if (name.find("technology") != std::string::npos) {
        switch (value) {
        case 2:
            return QStringLiteral("CDMA");
        case 1:
            return QStringLiteral("GSM");
        case 0:
            return QStringLiteral("None");
        default:
            break;
        }
    }
    return QVariant::fromValue(value);
}

// Reflection aborts the process on a field of another message type.
bool belongsTo(const gp::FieldDescriptor* field, const gp::Message& message)
{
    return field && field->containing_type() == message.GetDescriptor();
}

QString messageContext(const gp::Descriptor* type)
{
    // Builds the translation context: message Outer.Inner in package a.model gives
    // GPB_MODEL_OUTER_INNER, and without a package GPB_UNKNOWN_OUTER_INNER. The translation files
    // have to use the same form for displayName to find their texts.
    const std::string& package = type->file()->package();
    QString last = QString::fromStdString(package).section(QLatin1Char('.'), -1).toUpper();
    if (package.empty())
        last = QStringLiteral("UNKNOWN");
    QString name = QString::fromStdString(type->full_name());
    // The package is cut off together with its dot, hence the + 1 below.
    if (!package.empty() && name.startsWith(QString::fromStdString(package) + QLatin1Char('.')))
        name = name.mid(int(package.size()) + 1);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("GPB_") + last + QLatin1Char('_') + name.toUpper();
}
} // namespace

// Sends one frame: 300 bytes go out as 00 00 01 2C and then the payload. Without wait, true means
// that the device has taken the bytes, not that they have been sent, and timeoutMs has no effect.
bool writeByteArrayImpl(const QByteArray& bytes, QIODevice* device, int timeoutMs, bool wait, bool quiet)
{
    if (!device || !device->isOpen())
        return false;
    const qint64 size = bytes.size();
    QDataStream stream(device);
    stream.setByteOrder(QDataStream::BigEndian);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(size);
    // -1 marks a failed length prefix, so the comparison below also catches it for an empty
    // payload, where 0 would pass as complete.
    qint64 taken = stream.status() == QDataStream::Ok ? 0 : -1;
    if (taken == 0 && size > 0)
        taken = stream.writeRawData(bytes.constData(), int(size));
    if (taken < size) {
        if (!quiet)
            LOG_FATAL("[%1] Bytes written: %2 / %3", "writeByteArrayImpl", taken, size);
        return false;
    }
    if (!wait || device->bytesToWrite() == 0)
        return true;
    // Noted before the wait, so that the log can tell how much of the backlog went out.
    const qint64 pending = device->bytesToWrite();
    if (waitForAllBytesWritten(device, timeoutMs))
        return true;
    if (!quiet)
        LOG_FATAL("[%1] Error while writing GPB message to socket (time out). Bytes written: %2/%3",
                  "writeByteArrayImpl", pending - device->bytesToWrite(), pending);
    return false;
}

// On MessageRead the prefix has been consumed and length payload bytes are waiting. NotEnoughData
// consumes nothing, and an announced size over the limit also leaves the prefix in place. The
// time-out applies to each wait for more data, so a peer that sends slowly but steadily can hold
// the call for longer.
GPBUtilities::ReadStatus prepareReadMessageFromDevice(QIODevice* device, bool wait, int timeoutMs,
                                                      unsigned& length, unsigned maxSize)
{
    if (!device)
        return GPBUtilities::ReadError;
    if (wait) {
        while (device->bytesAvailable() <= 3 && waitForMoreData(device, timeoutMs)) {
        }
    }
    if (device->bytesAvailable() <= 3)
        return GPBUtilities::NotEnoughData;
    uchar prefix[4];
    // Peeked, not read: if the payload is still missing, the next call has to find the prefix
    // again.
    if (device->peek(reinterpret_cast<char*>(prefix), 4) != 4)
        return GPBUtilities::NotEnoughData;
    length = qFromBigEndian<quint32>(prefix);
    // Refused before any wait or allocation: the announced size is the peer's word only.
    if (length > maxSize || length > GPBUtilities::kMaxFrameLength)
        return GPBUtilities::ReadError;
    // Widened before the addition, since 0xFFFFFFFC + 4 would wrap to 0 in 32 bits.
    const qint64 needed = qint64(length) + 4;
    if (wait) {
        while (device->bytesAvailable() < needed && waitForMoreData(device, timeoutMs)) {
        }
    }
    if (device->bytesAvailable() < needed)
        return GPBUtilities::NotEnoughData;
    // Only now, with the complete frame available, is the prefix given up.
    if (device->skip(4) != 4)
        return GPBUtilities::ReadError;
    return GPBUtilities::MessageRead;
}

bool GPBUtilities::writeMessage(const Message& message, QIODevice* device, int timeoutMs, bool quiet)
{
    if (refuseForWrite(message, device, "writeMessage", quiet))
        return false;
    // Blocks until the device has passed the bytes on or the time-out ends the wait; a false
    // result may therefore come after part of the frame has left.
    return writeByteArrayImpl(convertToByteArray(message), device, timeoutMs, true, quiet);
}

bool GPBUtilities::writeMessageNoWait(const Message& message, QIODevice* device)
{
    if (refuseForWrite(message, device, "writeMessageNoWait", false))
        return false;
    // The rest of a buffered frame goes out later, when the device is next flushed or its event
    // loop runs.
    return writeByteArrayImpl(convertToByteArray(message), device, 0, false, false);
}

bool GPBUtilities::writeJsonMessageNoWait(const Message& message, QIODevice* device)
{
    // Our own JSON reader refuses a message lacking required fields, so none is sent.
    if (refuseForWrite(message, device, "writeJsonMessageNoWait", false))
        return false;
    gp::util::JsonPrintOptions options;
    options.add_whitespace = true;
    std::string text;
    if (!gp::util::MessageToJsonString(message, &text, options).ok()) {
        LOG_FATAL("[%1] Error converting GPB message to JSON", "writeJsonMessageNoWait");
        return false;
    }
    // JSON text gets the same length prefix as the binary form, and nothing in the frame tells the
    // two apart, so the reader has to know which one to expect.
    return writeByteArrayImpl(QByteArray::fromStdString(text), device, 0, false, false);
}

QByteArray GPBUtilities::convertToByteArray(const Message& message) { return gpbToBytes(message); }

QByteArray GPBUtilities::convertToByteArray(const Message* message)
{
    // Null gives an empty array.
    return message ? convertToByteArray(*message) : QByteArray();
}

GPBUtilities::ReadStatus GPBUtilities::readMessageFromDevice(QIODevice* device, Message& message, bool wait,
                                                             int timeoutMs, unsigned maxSize)
{
    unsigned length = 0;
    const ReadStatus status = prepareReadMessageFromDevice(device, wait, timeoutMs, length, maxSize);
    if (status != MessageRead)
        return status;
    // A frame that does not parse has still been taken off the device, so reading can go on with
    // the next one.
    return parseMessage(message, device, length) ? MessageRead : ReadError;
}

GPBUtilities::ReadStatus GPBUtilities::readJsonMessageFromDevice(QIODevice* device, Message& message, bool wait,
                                                                 int timeoutMs, unsigned maxSize)
{
    unsigned length = 0;
    const ReadStatus status = prepareReadMessageFromDevice(device, wait, timeoutMs, length, maxSize);
    if (status != MessageRead)
        return status;
    // The bytes are already buffered in the device (prepare waited for all of them).
    const QByteArray text = device->read(qint64(length));
    if (text.size() != qsizetype(length))
        return ReadError;
    gp::util::JsonParseOptions options;
    // Fields this side does not know are skipped, so a peer with a newer message definition can
    // still be read.
    options.ignore_unknown_fields = true;
    const auto parsed = gp::util::JsonStringToMessage(gp::StringPiece(text.constData(), size_t(text.size())),
                                                      &message, options);
    return parsed.ok() && message.IsInitialized() ? MessageRead : ReadError;
}

// Expects the device just behind the length prefix, with size as the payload length. The input
// stream is bounded by that size, which keeps the parser out of the following frame.
bool GPBUtilities::parseMessage(Message& message, QIODevice* device, unsigned size)
{
    if (!device || size > kMaxFrameLength)
        return false;
    HXSocketInputStream input(device, qint64(size));
    bool ok = false;
    {
        // The inner scope matters: the coded stream gives back the bytes it has buffered but not
        // used when it is destroyed, and the count of unread bytes below relies on that.
        gp::io::CodedInputStream coded(&input);
        // The frame size has already been checked, so the decoder's own limit is set out of the
        // way.
        coded.SetTotalBytesLimit(INT_MAX);
        // Partial parse and our own check: the library's check logs to standard error.
        ok = message.ParsePartialFromCodedStream(&coded) && coded.ConsumedEntireMessage();
    }
    // A parse that stopped early still consumes the whole frame, so the next one stays aligned.
    if (input.unreadOnDevice() > 0)
        device->skip(input.unreadOnDevice());
    // Success takes three things: a parse that reached the end, nothing of the frame left on the
    // device, and the required fields present.
    return ok && input.unreadOnDevice() == 0 && message.IsInitialized();
}

bool GPBUtilities::parseMessage(Message& message, const QByteArray& bytes)
{
    return parseBuffer(message, bytes.constData(), bytes.size());
}

bool GPBUtilities::parseMessage(Message& message, const std::string& bytes)
{
    return parseBuffer(message, bytes.data(), qint64(bytes.size()));
}

bool GPBUtilities::parseMessage(Message& message, const char* data, unsigned size)
{
    // A null pointer counts as zero bytes, whatever size says.
    return parseBuffer(message, data, data ? qint64(size) : 0);
}

void GPBUtilities::convertFromJson(Message* message, const QByteArray& json)
{
    if (!message)
        return;
    // Through the binary form and a partial parse: the library's direct JSON parse refuses a
    // message lacking required fields, which callers of this function accept.
    gp::util::JsonParseOptions options;
    options.ignore_unknown_fields = true;
    std::string binary;
    // JSON that cannot be converted leaves the message as it was, and the caller is not told.
    // Otherwise the parse clears the message first, so old content is replaced and not merged.
    if (RelaxedDescriptorPool::jsonToBinary(message->GetDescriptor(), json, options, &binary).ok())
        message->ParsePartialFromString(binary);
}

QString GPBUtilities::fieldName(const Message& message, int number)
{
    const gp::FieldDescriptor* field = message.GetDescriptor()->FindFieldByNumber(number);
    // A number the message type does not declare gives an empty name.
    return field ? QString::fromStdString(field->name()) : QString();
}

// Pairs the raw name with the display name in declaration order. It describes the type, so fields
// without a value are listed too, while extensions are not.
QList<QPair<QString, QString>> GPBUtilities::fieldList(const Message& message, bool includeRepeated)
{
    QList<QPair<QString, QString>> fields;
    const gp::Descriptor* type = message.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
        const gp::FieldDescriptor* field = type->field(i);
        if (field->is_repeated() && !includeRepeated)
            continue;
        fields.append({QString::fromStdString(field->name()), displayName(field)});
    }
    return fields;
}

// A field that carries the header_name option shows that text, translated; otherwise the name is
// reworked, serial_number first becoming "serial number" and then going through addCaps.
QString GPBUtilities::displayName(const gp::FieldDescriptor* field)
{
    if (!field)
        return QString();
    const gp::FieldOptions& options = field->options();
    if (!options.HasExtension(model::header_name))
        return addCaps(underscoresToSpaces(QString::fromStdString(field->name())));
    const std::string header = options.GetExtension(model::header_name);
    const gp::Descriptor* owner = field->containing_type();
    if (!owner)
        return QString::fromStdString(header);
    // Kept in a variable because translate takes a bare pointer into it.
    const QByteArray context = messageContext(owner).toUtf8();
    return QCoreApplication::translate(context.constData(), header.c_str());
}

QString GPBUtilities::displayName(const Message& message, const QString& fieldName)
{
    // An unknown name is looked up as null, which ends as an empty string.
    return displayName(message.GetDescriptor()->FindFieldByName(fieldName.toStdString()));
}

// Returns an invalid QVariant when there is nothing to show: a repeated field, a field of another
// type, an unset optional field or a nested message. The checks come before the switch because the
// getters require a field that fits the message.
QVariant GPBUtilities::valueFromField(const gp::Reflection* reflection, const Message& message,
                                      const gp::FieldDescriptor* field)
{
    if (!reflection || !field || field->is_repeated())
        return QVariant();
    if (field->is_extension()) {
        // An extension is accepted only if this message's reflection finds the very same
        // descriptor under its number.
        if (reflection->FindKnownExtensionByNumber(field->number()) != field)
            return QVariant();
    } else if (!belongsTo(field, message)) {
        return QVariant();
    } else if (!field->is_required() && field->has_presence() && !reflection->HasField(message, field)) {
        // An unset optional field gives no value instead of its default. Required fields, and
        // those without presence tracking, are read anyway and may give a default such as 0.
        return QVariant();
    }
    switch (field->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
        return integerValue(field, reflection->GetInt32(message, field));
    case gp::FieldDescriptor::CPPTYPE_UINT32:
        return integerValue(field, reflection->GetUInt32(message, field));
    case gp::FieldDescriptor::CPPTYPE_INT64:
        // The cast settles on Qt's own 64-bit type, as protobuf's may be a different C++ type of
        // the same width.
        return integerValue(field, qint64(reflection->GetInt64(message, field)));
    case gp::FieldDescriptor::CPPTYPE_UINT64:
        // Unsigned 64-bit values skip integerValue, so the field's name has no influence on them.
        return QVariant::fromValue(quint64(reflection->GetUInt64(message, field)));
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        return reflection->GetDouble(message, field);
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
        return reflection->GetFloat(message, field);
    case gp::FieldDescriptor::CPPTYPE_BOOL:
        return reflection->GetBool(message, field);
    case gp::FieldDescriptor::CPPTYPE_ENUM: {
        const int number = reflection->GetEnumValue(message, field);
        const gp::EnumValueDescriptor* value = field->enum_type()->FindValueByNumber(number);
        // A number the enum does not name is shown as digits.
        return value ? QString::fromStdString(value->name()) : QString::number(number);
    }
    case gp::FieldDescriptor::CPPTYPE_STRING: {
        const std::string text = reflection->GetString(message, field);
        if (field->type() == gp::FieldDescriptor::TYPE_BYTES)
            return QByteArray::fromStdString(text).toBase64();
        return QString::fromStdString(text);
    }
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
        return QVariant();
    }
    return QVariant();
}

// Converts the value to the field's own type and stores it; a null argument or a field that does
// not fit the message changes nothing. QVariant's conversions report no failure here, so text that
// is not a number is stored as 0.
void GPBUtilities::setFieldValue(const gp::Reflection* reflection, Message* message,
                                 const gp::FieldDescriptor* field, QVariant value)
{
    if (!reflection || !message || !field)
        return;
    if (field->is_extension() ? reflection->FindKnownExtensionByNumber(field->number()) != field
                              : !belongsTo(field, *message))
        return;
    // valueFromField hands out date fields as QDateTime. QVariant cannot turn that into a number,
    // so it is changed back to seconds first.
    if (value.metaType().id() == QMetaType::QDateTime)
        value = QVariant::fromValue(qint64(value.toDateTime().toSecsSinceEpoch()));
    if (field->is_repeated()) {
        // Only lists of unsigned 32-bit numbers have a use; other lists are left as they are.
        if (field->cpp_type() != gp::FieldDescriptor::CPPTYPE_UINT32)
            return;
        // Cleared first, so the list replaces the old entries: 5, 7 set over 1, 2, 3 leaves 5, 7,
        // and an empty list empties the field.
        reflection->ClearField(message, field);
        const QVariantList entries = value.toList();
        for (const QVariant& entry : entries)
            reflection->AddUInt32(message, field, entry.toUInt());
        return;
    }
    switch (field->cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32:
        reflection->SetInt32(message, field, value.toInt());
        break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
        reflection->SetInt64(message, field, value.toLongLong());
        break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
        reflection->SetUInt32(message, field, value.toUInt());
        break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
        reflection->SetUInt64(message, field, value.toULongLong());
        break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        reflection->SetDouble(message, field, value.toDouble());
        break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
        reflection->SetFloat(message, field, value.toFloat());
        break;
    case gp::FieldDescriptor::CPPTYPE_BOOL:
        reflection->SetBool(message, field, value.toBool());
        break;
    case gp::FieldDescriptor::CPPTYPE_STRING:
        reflection->SetString(message, field, value.toString().toStdString());
        break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
        // Enum and nested message fields keep what they have.
        break;
    }
}

QVariantMap GPBUtilities::variantMapFromMessage(const Message& message)
{
    QVariantMap map;
    const gp::Reflection* reflection = message.GetReflection();
    std::vector<const gp::FieldDescriptor*> fields;
    // ListFields returns just the fields that are set, so unset ones, required ones included, do
    // not appear in the map.
    reflection->ListFields(message, &fields);
    for (const gp::FieldDescriptor* field : fields) {
        const QVariant value = valueFromField(reflection, message, field);
        // Repeated and nested message fields come back without a value and are left out here. Keys
        // are short names, so an extension named like a regular field would share its entry.
        if (!value.isNull())
            map.insert(QString::fromStdString(field->name()), value);
    }
    return map;
}

QString GPBUtilities::addCaps(const QString& text)
{
    // The leading colons reach the global function; without them the method would call itself
    // without end.
    return ::addCaps(text);
}

QString GPBUtilities::underscoresToSpaces(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('_'), QLatin1Char(' '));
    return result;
}

} // namespace HX

// Writes the same layout as a binary frame, but the length follows the stream's own byte order,
// which has to be big-endian (QDataStream's default) for the readers above. Required fields are
// not checked here. Failure is reported by an exception, when part of the frame may already be in
// the stream.
QDataStream& operator<<(QDataStream& stream, const google::protobuf::Message& message)
{
    const QByteArray bytes = HX::GPBUtilities::convertToByteArray(message);
    stream << quint32(bytes.size());
    const int written = bytes.isEmpty() ? 0 : stream.writeRawData(bytes.constData(), int(bytes.size()));
    if (written != bytes.size() || stream.status() != QDataStream::Ok) {
        LOG_FATAL("Unable to write protobuf msg to stream: bytesWritten=%1 dataSize=%2", written, bytes.size());
        throw std::runtime_error("Write of protobuf msg to stream failed");
    }
    return stream;
}

namespace {
// Limits each single wait, not the whole read.
constexpr int kOperatorReadWaitMs = 30000;
}

QTcpSocket& operator>>(QTcpSocket& socket, google::protobuf::Message& message)
{
    // The caller sets no limit of its own, but kMaxFrameLength still applies. An outcome other
    // than a complete, valid message is thrown, with the numeric status in the text.
    const auto status = HX::GPBUtilities::readMessageFromDevice(&socket, message, true, kOperatorReadWaitMs,
                                                                HX::GPBUtilities::kNoMaxSize);
    if (status != HX::GPBUtilities::MessageRead)
        throw std::runtime_error(qstr("Reading of protobuf msg failed: status=%1", int(status)).toStdString());
    return socket;
}
