/*
 * Parses XML property lists into QVariant trees in one forward pass over a QXmlStreamReader.
 * readRoot steps into the plist element and hands its first child to a ValueReader, which recurses
 * through dicts and arrays and turns leaf text into typed values; readDocument reduces that to a
 * map, while readFragment starts directly at the first element. The reader's position is the
 * shared state: a read method starts on a start element and, on success, leaves the reader on the
 * matching end element. Failure travels up as false.
 */
#include "core/foundation/PListDocumentXmlReader.h"

#include "core/foundation/qstr.h"

#include <QDateTime>
#include <QVariantList>
#include <QXmlStreamReader>

#include <limits>

namespace {

// Deep enough for any property list the system meets, shallow enough for the stack.
constexpr int kMaxDepth = 256;

class ValueReader {
public:
    explicit ValueReader(QXmlStreamReader& reader) : m_reader(reader) {}

    // The reader stands on the value's start element. False on failure: error() then
    // holds the structure error, or the reader's own error when readerFailed().
    bool readValue(QVariant& out, int depth = 0);

    // Malformed XML is recorded by the stream reader and leaves m_error empty, so the reader's own
    // text goes first.
    QString error() const { return readerFailed() ? m_reader.errorString() : m_error; }
    bool readerFailed() const { return m_reader.hasError(); }

private:
    bool readDict(QVariant& out, int depth);
    bool readArray(QVariant& out, int depth);
    bool readBool(bool value, QVariant& out);
    bool readScalar(const QString& name, QVariant& out);
    bool fail(const QString& text)
    {
        m_error = text;
        return false;
    }

    QXmlStreamReader& m_reader;
    QString m_error;
};

bool ValueReader::readValue(QVariant& out, int depth)
{
    // The root has depth 0 and each container adds 1, so a value at depth 256 is read and one at
    // depth 257 fails before recursing further.
    if (depth > kMaxDepth)
        return fail(qstr("nesting deeper than %1 levels", kMaxDepth));
    const QString name = m_reader.name().toString();
    if (name == QLatin1String("dict"))
        return readDict(out, depth);
    if (name == QLatin1String("array"))
        return readArray(out, depth);
    if (name == QLatin1String("true"))
        return readBool(true, out);
    if (name == QLatin1String("false"))
        return readBool(false, out);
    return readScalar(name, out);
}

// Holds the last key read until a value arrives. When a key repeats, the later value replaces the
// earlier one.
bool ValueReader::readDict(QVariant& out, int depth)
{
    QVariantMap map;
    QString key;
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (m_reader.name() == QLatin1String("key")) {
                // This leaves the reader on the key's own end element, so the EndElement case
                // below meets only the end of this dict. A child element inside a key is an error.
                key = m_reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (m_reader.hasError())
                    return false;
            } else {
                QVariant value;
                if (!readValue(value, depth + 1))
                    return false;
                map.insert(key, value);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (m_reader.name() != QLatin1String("dict"))
                return fail(qstr("expected an end element for a dict and got one for a %1",
                                 m_reader.name().toString()));
            out = map;
            return true;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

// Child elements become items in document order. The nested readValue consumes the child's end
// element, so the next one seen here is the array's own.
bool ValueReader::readArray(QVariant& out, int depth)
{
    QVariantList list;
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QVariant value;
            if (!readValue(value, depth + 1))
                return false;
            list.append(value);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (m_reader.name() != QLatin1String("array"))
                return fail(qstr("expected an end element for an array and got one for a %1",
                                 m_reader.name().toString()));
            out = list;
            return true;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

// The element's name alone decides the value. One run of text inside, such as whitespace, is
// tolerated and dropped.
bool ValueReader::readBool(bool value, QVariant& out)
{
    const QString name = m_reader.name().toString();
    QString text;
    auto token = m_reader.readNext();
    if (token == QXmlStreamReader::Characters) {
        text = m_reader.text().toString();
        token = m_reader.readNext();
    }
    if (token == QXmlStreamReader::Invalid)
        return false;
    if (token != QXmlStreamReader::EndElement || m_reader.name() != name)
        return fail(qstr("no end of element after value, type %1, value %2", name, text));
    out = value;
    return true;
}

// Signed 64-bit where it fits; from 2^63 to 2^64-1 unsigned, the range the writer writes.
QVariant integerFromText(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    if (ok)
        return number;
    // 9223372036854775808 is one past the signed range, so it fails above and comes back here as
    // unsigned. Empty text, 0x10 and 2^64 fail both conversions and read as 0.
    const qulonglong large = text.toULongLong(&ok, 10);
    return ok ? QVariant(large) : QVariant(0LL);
}

// Other writers spell the non-finite reals in several ways ("inf", "+infinity", "nan" ...).
QVariant realFromText(const QString& text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    // Traced for -Infinity: it is put in lower case, the sign is noted and removed, then the word
    // infinity matches and the result is negative infinity.
    QString word = text.toLower();
    bool negative = false;
    if (word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-'))) {
        negative = word.startsWith(QLatin1Char('-'));
        word.remove(0, 1);
    }
    if (word == QLatin1String("inf") || word == QLatin1String("infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (word == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    return 0.0;
}

// Conversion cannot fail a read: a bad number gives 0, a bad date an invalid QDateTime and an
// unknown element name an invalid QVariant.
QVariant convertText(const QString& name, const QString& text)
{
    if (name == QLatin1String("string"))
        return text;
    if (name == QLatin1String("integer"))
        return integerFromText(text.trimmed());
    if (name == QLatin1String("real"))
        return realFromText(text.trimmed());
    // By default fromBase64 skips characters outside its alphabet, so wrapped and indented data
    // needs no trimming.
    if (name == QLatin1String("data"))
        return QByteArray::fromBase64(text.toLatin1());
    if (name == QLatin1String("date"))
        return QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return {};
}

// Accepts at most one run of text between the tags, so a child element or a comment inside the
// value is a structure error. An empty element reaches its end at once and converts empty text,
// which makes an integer 0.
bool ValueReader::readScalar(const QString& name, QVariant& out)
{
    QString text;
    auto token = m_reader.readNext();
    if (token == QXmlStreamReader::Characters) {
        text = m_reader.text().toString();
        token = m_reader.readNext();
    } else if (token == QXmlStreamReader::Invalid) {
        return false;
    } else if (token != QXmlStreamReader::EndElement) {
        return fail(qstr("Expected value of type %1 but got nothing", name));
    }
    if (token == QXmlStreamReader::Invalid)
        return false;
    if (token != QXmlStreamReader::EndElement || m_reader.name() != name)
        return fail(qstr("no end of element after value, type %1, value %2", name, text));
    out = convertText(name, text);
    return true;
}

} // namespace

namespace PListXml {

std::optional<QVariant> readRoot(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader reader(bytes);
    auto failed = [&](const QString& text) -> std::optional<QVariant> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!reader.readNextStartElement())
        return failed(reader.hasError() ? reader.errorString() : QStringLiteral("no root element"));
    if (reader.name() != QLatin1String("plist"))
        return failed(qstr("expected a plist element and got a %1", reader.name().toString()));
    // An empty plist element ends without a reader error, hence the separate text.
    if (!reader.readNextStartElement())
        return failed(reader.hasError() ? reader.errorString() : QStringLiteral("no value in the plist"));

    ValueReader values(reader);
    QVariant root;
    if (!values.readValue(root))
        return failed(values.error());
    return root;
}

// A root that is neither dict nor array gives an empty map and leaves error untouched, so an empty
// result alone does not mean failure.
QVariantMap readDocument(const QByteArray& bytes, QString* error)
{
    const std::optional<QVariant> read = readRoot(bytes, error);
    if (!read)
        return {};
    const QVariant& root = *read;
    if (root.typeId() == QMetaType::QVariantMap)
        return root.toMap();
    QVariantMap merged;
    if (root.typeId() == QMetaType::QVariantList) {
        const QVariantList items = root.toList();
        // Items that are no dicts are skipped, and a later dict wins on equal keys: {a:1, b:2}
        // followed by {b:3} gives {a:1, b:3}.
        for (const QVariant& item : items) {
            if (item.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap dict = item.toMap();
            for (auto it = dict.cbegin(); it != dict.cend(); ++it)
                merged.insert(it.key(), it.value());
        }
    }
    return merged;
}

// Needs no plist wrapper and does not look past the first element. Callers must test ok: a
// structure error leaves error empty, and an element of unknown kind succeeds with an invalid
// QVariant.
QVariant readFragment(const QString& xml, bool& ok, QString& error)
{
    ok = false;
    error.clear();
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement()) {
        error = reader.errorString();
        return {};
    }
    ValueReader values(reader);
    QVariant value;
    if (!values.readValue(value)) {
        // Structure errors carry no reader error text.
        error = values.readerFailed() ? reader.errorString() : QString();
        return {};
    }
    ok = true;
    return value;
}

} // namespace PListXml
