/*
 * Decodes one frame in three steps the caller takes in order: the header's length, its range
 * check, then the payload as one JSON object. A bad length or body is logged and thrown as
 * InvalidMessage, and no bytes are kept between calls.
 */
#include "portal/src/api/HxcldKioskMessageParser.h"

#include "portal/src/api/ParserException.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QtEndian>

namespace {

QString kindName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("a flag");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    default:
        return QStringLiteral("an object");
    }
}

} // namespace

HxcldKioskMessageParser::HxcldKioskMessageParser() : m_log(getPrefixLogger(QStringLiteral("[HXCLD] "))) {}

qint32 HxcldKioskMessageParser::parseHeader(QByteArrayView bytes)
{
    // Four bytes are read without a look at the view's size, so the caller must hand over at least
    // headerSize() of them. 00 00 01 00 gives 256.
    const auto size = qFromBigEndian<qint32>(bytes.data());
    if (m_log->enabled(LogLevel::Finest))
        m_log->v(QStringLiteral("payload size: ") + QString::number(size));
    return size;
}

qsizetype HxcldKioskMessageParser::payloadSize(const qint32& header)
{
    if (header < 0 || header > kMaxPayloadSize) {
        // Shown unsigned, as it stood on the wire: FF FF FF FF is read as -1 and logged as
        // 4294967295.
        const QString text = QStringLiteral("Frame length %1 is out of range (0 to %2)")
                                 .arg(QString::number(quint32(header)), QString::number(kMaxPayloadSize));
        m_log->e(text);
        throw InvalidMessage(text);
    }
    return header;
}

QJsonObject HxcldKioskMessageParser::parseMessage(const qint32&, QByteArrayView payload)
{
    // Does not return: it logs, then throws, so the code after a call may rely on the check having
    // passed.
    auto fail = [this](const QString& error) {
        const QString text = QStringLiteral("Failed to parse message body: ") + error;
        m_log->e(text);
        throw InvalidMessage(text);
    };
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(payload);
    if (decoder.hasError())
        fail(QStringLiteral("FormatException: invalid UTF-8"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        // Qt reads only objects and lists at the top: a lone value is valid JSON of the wrong type.
        const QJsonDocument wrapped = QJsonDocument::fromJson("[" + text.toUtf8() + "]");
        // The size tells a lone value from a list without brackets: 5 becomes [5] and is named as
        // a number, while 1,2 becomes two items and falls through to the format error.
        if (wrapped.isArray() && wrapped.array().size() == 1)
            fail(QStringLiteral("TypeError: the JSON value is ") + kindName(wrapped.array().at(0))
                 + QStringLiteral(", not an object"));
        fail(QStringLiteral("FormatException: ") + error.errorString() + QStringLiteral(" at offset ")
             + QString::number(error.offset));
    }
    if (!document.isObject())
        fail(QStringLiteral("TypeError: the JSON value is a list, not an object"));
    return document.object();
}
