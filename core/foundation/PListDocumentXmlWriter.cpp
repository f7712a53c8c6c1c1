/*
 * Serialises QVariant trees to XML property-list text in UTF-8. writeDocument wraps a map in the
 * declaration, document type and plist element, while writeFragment emits one bare value; both use
 * a Writer, whose writeValue picks the element for a type and recurses through writeDict and
 * writeList. Values are screened with isWritable before writing, and strings and keys are filtered
 * on the way out. The stream writer and writeString append to the same string, so a start tag must
 * be closed before raw text is added.
 */
#include "core/foundation/PListDocumentXmlWriter.h"

#include "core/foundation/Logger.h"
#include "core/foundation/TwoDecimalDouble.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QXmlStreamWriter>

#include <charconv>
#include <exception>

namespace {

const QLatin1String kDocType(
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");

// Tab, line feed and carriage return are the three characters below 0x20 that XML 1.0 allows.
bool isControlCharacter(char16_t unit)
{
    return unit < 0x20 && unit != 0x09 && unit != 0x0A && unit != 0x0D;
}

// Characters no XML reader accepts in any form: the two noncharacters U+FFFE and U+FFFF and
// halves of surrogate pairs standing alone. Written out, one of them makes the whole document
// unreadable, so they are always left out (binary property lists and the server can hold them).
bool isUnwritable(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    if (unit == 0xFFFE || unit == 0xFFFF)
        return true;
    // The pair D83D DE00 passes this test and the next, so both halves stay; D83D at the end of
    // the text or before a letter is left out.
    if (QChar::isHighSurrogate(unit))
        return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
    if (QChar::isLowSurrogate(unit))
        return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
    return false;
}

bool hasControlCharacters(const QString& text)
{
    for (QChar c : text) {
        if (isControlCharacter(c.unicode()))
            return true;
    }
    return false;
}

bool hasUnwritableCharacters(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isUnwritable(text, i))
            return true;
    }
    return false;
}

QString withoutUnwritableCharacters(const QString& text)
{
    if (!hasUnwritableCharacters(text))
        return text;
    QString result;
    result.reserve(text.size());
    // Neighbours are looked up in the source text, not in result, so a removal cannot make two
    // stray halves look like a pair.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isUnwritable(text, i))
            result.append(text[i]);
    }
    return result;
}

// XML 1.0 cannot carry these characters; the stream writer would flag an error for them.
QString withoutControlCharacters(const QString& text)
{
    const QString writable = withoutUnwritableCharacters(text);
    if (!hasControlCharacters(writable))
        return writable;
    QString result;
    result.reserve(writable.size());
    for (QChar c : writable) {
        if (!isControlCharacter(c.unicode()))
            result.append(c);
    }
    return result;
}

// Escapes by hand because this text bypasses the stream writer, and lets control characters
// through as they are.
QString escapedKeepingControlCharacters(const QString& text)
{
    const QString writable = withoutUnwritableCharacters(text);
    QString result;
    result.reserve(writable.size() + 16);
    for (QChar c : writable) {
        switch (c.unicode()) {
        case '&': result += QLatin1String("&amp;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        case '"': result += QLatin1String("&quot;"); break;
        default: result += c; break;
        }
    }
    return result;
}

// Gives the shortest text that reads back as the same T, whatever the locale. Keeping float as
// float matters: 0.1f gives 0.1, but widened to double it would give 0.10000000149011612.
template <typename T>
QString shortestText(T number)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString typeNameOf(const QVariant& value)
{
    return value.isValid() ? QString::fromLatin1(value.typeName()) : QStringLiteral("null");
}

// Must accept the same types as writeValue handles: one accepted only here would leave a key
// without a value. An invalid QVariant reaches the default and is refused.
bool isWritable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QByteArray:
        return true;
    default:
        return value.metaType() == QMetaType::fromType<TwoDecimalDouble>();
    }
}

class Writer {
public:
    Writer(QString& out, bool keepControlCharacters)
        : m_out(out), m_stream(&out), m_keepControlCharacters(keepControlCharacters)
    {
    }

    QXmlStreamWriter& stream() { return m_stream; }

    void writeDict(const QVariantMap& map)
    {
        if (map.isEmpty()) {
            m_stream.writeEmptyElement(QStringLiteral("dict"));
            return;
        }
        m_stream.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Tested before the key is written, since a key without its value would break the
            // pairing of the entries after it.
            if (!isWritable(it.value())) {
                LOG_FATAL("Plist key %1 skipped, a %2 value cannot be written to a plist", it.key(),
                          typeNameOf(it.value()));
                continue;
            }
            // Keys lose their control characters even when the strings keep theirs.
            m_stream.writeTextElement(QStringLiteral("key"), withoutControlCharacters(it.key()));
            writeValue(it.value());
        }
        m_stream.writeEndElement();
    }

    void writeList(const QVariantList& list)
    {
        if (list.isEmpty()) {
            m_stream.writeEmptyElement(QStringLiteral("array"));
            return;
        }
        m_stream.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : list) {
            // Skipping an item shortens the array, so later items move up one index.
            if (!isWritable(item)) {
                LOG_FATAL("Plist value skipped, a %1 value cannot be written to a plist", typeNameOf(item));
                continue;
            }
            writeValue(item);
        }
        m_stream.writeEndElement();
    }

    void writeString(const QString& text)
    {
        if (m_keepControlCharacters && hasControlCharacters(text)) {
            // The stream writer refuses these characters: close the start tag through it and
            // put the text into the output ourselves.
            m_stream.writeStartElement(QStringLiteral("string"));
            m_stream.writeCharacters(QString());
            m_out += escapedKeepingControlCharacters(text);
            m_stream.writeEndElement();
            return;
        }
        m_stream.writeTextElement(QStringLiteral("string"), withoutControlCharacters(text));
    }

    // Writes UTC in whole seconds: 14:30:15.250 at UTC+2 becomes 12:30:15Z. An invalid time gives
    // an empty date element, which the XML reader turns back into an invalid QDateTime.
    void writeDate(const QDateTime& dateTime)
    {
        const QString text = dateTime.isValid()
            ? dateTime.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"))
            : QString();
        m_stream.writeTextElement(QStringLiteral("date"), text);
    }

    // Only called with values for which isWritable holds.
    void writeValue(const QVariant& value)
    {
        switch (value.typeId()) {
        case QMetaType::QVariantMap:
            writeDict(value.toMap());
            return;
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            // toList turns a QStringList into a list of QString variants, so both kinds share one
            // path.
            writeList(value.toList());
            return;
        case QMetaType::QString:
            writeString(value.toString());
            return;
        case QMetaType::Bool:
            // The tag stays open until the stream's next write, which matters when this is the
            // last value.
            m_stream.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
            m_stream.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
            return;
        case QMetaType::UInt:
        // Kept apart from the signed types: through toLongLong, 18446744073709551615 would come
        // out as -1.
        case QMetaType::ULongLong:
            m_stream.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
            return;
        case QMetaType::Double:
            m_stream.writeTextElement(QStringLiteral("real"), shortestText(value.toDouble()));
            return;
        case QMetaType::Float:
            m_stream.writeTextElement(QStringLiteral("real"), shortestText(value.toFloat()));
            return;
        case QMetaType::QDateTime:
            writeDate(value.toDateTime());
            return;
        case QMetaType::QDate:
            // Local midnight stands for the date, so at UTC+2 it is written as 22:00:00Z of the
            // day before.
            writeDate(value.toDate().startOfDay(Qt::LocalTime));
            return;
        case QMetaType::QByteArray:
            m_stream.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
            return;
        default:
            break;
        }
        // A custom type gets its id at run time, so it cannot be a case label above. Two fixed
        // decimals write 1.5 as 1.50, which reads back as a plain double.
        if (value.metaType() == QMetaType::fromType<TwoDecimalDouble>()) {
            m_stream.writeTextElement(QStringLiteral("real"),
                                      QString::number(value.value<TwoDecimalDouble>().value, 'f', 2));
        }
    }

private:
    // Also the target of m_stream. The caller owns it and must keep it alive longer than the
    // Writer.
    QString& m_out;
    QXmlStreamWriter m_stream;
    bool m_keepControlCharacters;
};

} // namespace

namespace PListXml {

// An empty map still gives a complete document with an empty dict. With keepControlCharacters,
// strings may hold characters XML 1.0 forbids, and QXmlStreamReader, and with it readRoot, refuses
// such a document.
QByteArray writeDocument(const QVariantMap& map, bool autoFormatting, bool keepControlCharacters)
{
    // The stream writer leaves the encoding out when it writes to a string; the declaration
    // is written here so that the text matches what it writes to a device.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    {
        Writer writer(out, keepControlCharacters);
        QXmlStreamWriter& stream = writer.stream();
        stream.setAutoFormatting(autoFormatting);
        stream.setAutoFormattingIndent(4);
        stream.writeDTD(kDocType);
        stream.writeStartElement(QStringLiteral("plist"));
        // Must come before any content, which would close the plist start tag.
        stream.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        writer.writeDict(map);
        stream.writeEndElement();
    }
    out += QLatin1Char('\n');
    return out.toUtf8();
}

// Gives one element without declaration or plist wrapper, or empty output when the type is not
// writable. Control characters are removed here. An exception is logged and not passed on, and the
// text built up to then is returned.
QByteArray writeFragment(const QVariant& value)
{
    QString out;
    try {
        Writer writer(out, false);
        if (!isWritable(value))
            LOG_FATAL("Plist value skipped, a %1 value cannot be written to a plist", typeNameOf(value));
        else
            writer.writeValue(value);
        // Closes a pending empty-element tag.
        writer.stream().writeCharacters(QString());
    } catch (const std::exception&) {
        LOG_FATAL("Error during serializing QVariant to XML");
    } catch (...) {
        LOG_FATAL("Error during serializing QVariant to XML");
    }
    return out.toUtf8();
}

} // namespace PListXml
