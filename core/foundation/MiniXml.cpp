#include "core/foundation/MiniXml.h"

#include "core/foundation/Logger.h"
#include "core/foundation/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

const QString UNKNOWN_QSTRING_VALUE = QStringLiteral("(no value)");

namespace {

constexpr char kHeader[] = "<miniXML 1.0>\n<begin>\n";
constexpr char kHeaderPrefix[] = "<miniXML ";
// Longest length text read: more digits than any document of this size needs.
constexpr int kMaxLengthDigits = 9;
constexpr int kTypeWindow = 8; // "<" plus the longest type word plus ">"

constexpr char kHexDigits[] = "0123456789abcdef";

void appendEntry(QByteArray* doc, const char* name, const char* type, const QByteArray& value)
{
    doc->append('<').append(name).append("><").append(type).append("><");
    doc->append(QByteArray::number(value.size())).append("><").append(value).append(">\n");
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes pairs of hex digits; false for an odd count or a character that is no digit.
bool decodeHex(const QByteArray& text, QByteArray& out)
{
    if (text.size() % 2 != 0)
        return false;
    QByteArray bytes(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = hexValue(text[2 * i]);
        const int lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = char(hi << 4 | lo);
    }
    out = bytes;
    return true;
}

qint16 kindOfType(const QByteArray& word)
{
    if (word == "UINT16") return kMiniXmlUint16;
    if (word == "UINT32") return kMiniXmlUint32;
    if (word == "UINT64") return kMiniXmlUint64;
    if (word == "ASCII") return kMiniXmlAscii;
    if (word == "HEX") return kMiniXmlHex;
    if (word == "UTF16") return kMiniXmlUtf16;
    return 0;
}

// The text between "<" at `pos` and the first ">" within `window` bytes; pos moves past it.
bool readField(const QByteArray& doc, qsizetype& pos, int window, QByteArray& field)
{
    if (pos >= doc.size() || doc[pos] != '<')
        return false;
    const qsizetype limit = qMin<qsizetype>(doc.size(), pos + window);
    for (qsizetype i = pos + 1; i < limit; ++i) {
        if (doc[i] == '>') {
            field = doc.mid(pos + 1, i - pos - 1);
            pos = i + 1;
            return !field.isEmpty();
        }
    }
    return false;
}

// Names end at the first ">"; they hold no angle brackets.
bool readName(const QByteArray& doc, qsizetype& pos, QByteArray& name)
{
    if (pos >= doc.size() || doc[pos] != '<')
        return false;
    const qsizetype close = doc.indexOf('>', pos + 1);
    if (close < 0)
        return false;
    name = doc.mid(pos + 1, close - pos - 1);
    pos = close + 1;
    return true;
}

void skipLineBreaks(const QByteArray& doc, qsizetype& pos)
{
    while (pos < doc.size() && (doc[pos] == '\n' || doc[pos] == '\r' || doc[pos] == ' ' || doc[pos] == '\t'))
        ++pos;
}

bool isEndMarker(const QByteArray& doc, qsizetype pos)
{
    static const QByteArray kEnd("<end>");
    if (doc.mid(pos, kEnd.size()) != kEnd)
        return false;
    // An entry named "end" is followed by its type field.
    return pos + kEnd.size() >= doc.size() || doc[pos + kEnd.size()] != '<';
}

// Decimal text as the writers produce it; `ok` false when it is not a number.
quint64 parseLength(const QByteArray& text)
{
    bool ok = false;
    const quint64 n = text.toULongLong(&ok);
    return ok ? n : 0;
}

} // namespace

int miniXMLCreate(QByteArray* doc)
{
    *doc = QByteArray(kHeader);
    return 0;
}

int miniXMLAddUint16(QByteArray* doc, const char* name, quint16 value)
{
    appendEntry(doc, name, "UINT16", QByteArray::number(value));
    return 0;
}

int miniXMLAddUint32(QByteArray* doc, const char* name, quint32 value)
{
    appendEntry(doc, name, "UINT32", QByteArray::number(value));
    return 0;
}

int miniXMLAddUint64(QByteArray* doc, const char* name, quint64 value)
{
    appendEntry(doc, name, "UINT64", QByteArray::number(value));
    return 0;
}

int miniXMLAddcString(QByteArray* doc, const char* name, const QByteArray& value)
{
    appendEntry(doc, name, "ASCII", value);
    return 0;
}

int miniXMLAddHexData(QByteArray* doc, const char* name, const QByteArray& value)
{
    QByteArray digits;
    digits.reserve(value.size() * 2);
    for (char c : value) {
        const quint8 b = quint8(c);
        digits.append(kHexDigits[b >> 4]).append(kHexDigits[b & 0xF]);
    }
    appendEntry(doc, name, "HEX", digits);
    return 0;
}

int miniXMLAddUnicodeString(QByteArray* doc, const char* name, const QString& value)
{
    QByteArray digits;
    digits.reserve(value.size() * 4);
    for (QChar ch : value) {
        const char16_t u = ch.unicode();
        digits.append(kHexDigits[(u >> 12) & 0xF]).append(kHexDigits[(u >> 8) & 0xF])
              .append(kHexDigits[(u >> 4) & 0xF]).append(kHexDigits[u & 0xF]);
    }
    appendEntry(doc, name, "UTF16", digits);
    return 0;
}

int miniXMLEndCreation(QByteArray* doc)
{
    doc->append("<end>\n");
    return 0;
}

QByteArray miniXMLFromQVariantMap(const QVariantMap& values)
{
    QByteArray doc;
    miniXMLCreate(&doc);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QByteArray name = it.key().toLatin1();
        const QVariant& v = it.value();
        switch (v.typeId()) {
        case QMetaType::Bool:
            miniXMLAddUint32(&doc, name.constData(), v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
            miniXMLAddUint32(&doc, name.constData(), quint32(v.toInt()));
            break;
        case QMetaType::UInt:
            miniXMLAddUint32(&doc, name.constData(), v.toUInt());
            break;
        case QMetaType::LongLong:
            miniXMLAddUint64(&doc, name.constData(), quint64(v.toLongLong()));
            break;
        case QMetaType::ULongLong:
            miniXMLAddUint64(&doc, name.constData(), v.toULongLong());
            break;
        case QMetaType::QString:
            miniXMLAddUnicodeString(&doc, name.constData(), v.toString());
            break;
        default:
            LOG_FATAL("MiniXML: don't know how to serialize QVariant type %1", v.typeId());
            break;
        }
    }
    miniXMLEndCreation(&doc);
    return doc;
}

int miniXMLWriteToFile(QByteArray* doc, const QString& path)
{
    if (doc->isEmpty())
        return -2;
    // Crash-safe: a failed write loses nothing. The stored form ends with a NUL byte.
    QString error;
    if (!HX::SafeFile::write(path, *doc + QByteArray(1, '\0'), HX::SafeFile::modeOf(path, 0644), &error)) {
        LOG_WARN("MiniXML: %1", error);
        // -1: nothing could be created there; -3: the write itself failed.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        return ::access(folder.constData(), W_OK) == 0 ? -3 : -1;
    }
    return 0;
}

int miniXMLCreateFromFile(QByteArray* doc, const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    *doc = file.readAll();
    return 0;
}

qint16 miniXMLGetNamedRawData(const QByteArray* doc, const QByteArray& name, QByteArray& value, qint16* kind)
{
    const QByteArray& d = *doc;
    if (!d.startsWith(kHeaderPrefix))
        return kMiniXmlNoHeader;
    const qsizetype begin = d.indexOf("<begin>", qsizetype(sizeof(kHeaderPrefix) - 1));
    if (begin < 0)
        return kMiniXmlNoBegin;
    if (d.indexOf("<end>") < 0)
        return kMiniXmlNoEnd;
    // The name is NUL-terminated when it comes from a C string.
    const QByteArray wanted = name.left(name.indexOf('\0') < 0 ? name.size() : name.indexOf('\0'));

    // Entries are walked by their stated lengths, so text inside a value never counts as an
    // entry. A damaged entry (a field not closed, a length past the end, a value not followed
    // by ">") would otherwise hide every entry after it: the walk picks up again at the next
    // line that starts an entry. A damaged entry of the wanted name is reported as such.
    qsizetype pos = begin + 7;
    auto resyncAfter = [&d, &pos](qsizetype from) {
        const qsizetype next = d.indexOf("\n<", from);
        pos = next < 0 ? d.size() : next + 1;
    };
    for (;;) {
        skipLineBreaks(d, pos);
        if (pos >= d.size() || isEndMarker(d, pos))
            return kMiniXmlNoEntry;
        const qsizetype entryStart = pos;
        QByteArray entryName, typeWord, lengthText;
        if (!readName(d, pos, entryName))
            return kMiniXmlNoEntry; // no ">" anywhere after this point
        const bool isWanted = entryName == wanted;
        if (!readField(d, pos, kTypeWindow, typeWord) || !readField(d, pos, kMaxLengthDigits + 2, lengthText)) {
            if (isWanted)
                return kMiniXmlBadField;
            resyncAfter(entryStart);
            continue;
        }
        const qint16 entryKind = kindOfType(typeWord);
        const quint64 length = parseLength(lengthText);
        // The value starts after "<" and must end inside the document.
        if (pos >= d.size() || d[pos] != '<' || length > quint64(d.size() - pos - 1)) {
            if (isWanted)
                return kMiniXmlBadField;
            resyncAfter(entryStart);
            continue;
        }
        const qsizetype valueStart = pos + 1;
        if (isWanted) {
            if (entryKind == 0)
                return kMiniXmlUnknownType;
            value = d.mid(valueStart, qsizetype(length));
            if (kind)
                *kind = entryKind;
            return kMiniXmlFound;
        }
        pos = valueStart + qsizetype(length);
        if (pos < d.size() && d[pos] == '>')
            ++pos;
        else
            resyncAfter(entryStart); // the length lied
    }
}

namespace {

bool rawOfKind(const QByteArray* doc, const char* name, qint16 wantedKind, QByteArray& raw)
{
    qint16 kind = 0;
    return miniXMLGetNamedRawData(doc, QByteArray(name), raw, &kind) == kMiniXmlFound && kind == wantedKind;
}

} // namespace

int miniXMLGetUint16(const QByteArray* doc, const char* name, quint16* out)
{
    QByteArray raw;
    if (!rawOfKind(doc, name, kMiniXmlUint16, raw))
        return -1;
    *out = raw.toUShort(); // text that is no 16-bit number gives 0
    return 0;
}

int miniXMLGetUint32(const QByteArray* doc, const char* name, quint32* out)
{
    QByteArray raw;
    if (!rawOfKind(doc, name, kMiniXmlUint32, raw))
        return -1;
    // Read as a signed long: leading digits count, the rest is ignored, the low 32 bits kept.
    const std::string text = raw.toStdString();
    *out = quint32(std::strtol(text.c_str(), nullptr, 10));
    return 0;
}

int miniXMLGetUint64(const QByteArray* doc, const char* name, quint64* out)
{
    QByteArray raw;
    if (!rawOfKind(doc, name, kMiniXmlUint64, raw))
        return -1;
    *out = raw.toULongLong();
    return 0;
}

int miniXMLGetcString(const QByteArray* doc, const char* name, QByteArray& out)
{
    QByteArray raw;
    qint16 kind = 0;
    const qint16 rc = miniXMLGetNamedRawData(doc, QByteArray(name), raw, &kind);
    if (rc == kMiniXmlFound)
        out = raw;
    return rc;
}

int miniXMLGetCstringFromQString(QByteArray* doc, const char* name, QString& out)
{
    QByteArray raw;
    const int rc = miniXMLGetcString(doc, name, raw);
    if (rc == kMiniXmlFound)
        out = QString::fromUtf8(raw);
    return rc;
}

int miniXMLGetHexData(const QByteArray* doc, const char* name, QByteArray& out)
{
    QByteArray raw;
    if (!rawOfKind(doc, name, kMiniXmlHex, raw))
        return -1;
    return decodeHex(raw, out) ? 0 : -1;
}

int miniXMLGetUnicodeString(QByteArray* doc, const char* name, QByteArray& out)
{
    QByteArray raw, bytes;
    if (!rawOfKind(doc, name, kMiniXmlUtf16, raw) || raw.size() % 4 != 0 || !decodeHex(raw, bytes))
        return -1;
    // Big-endian pairs to host-order code units.
    QByteArray units(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t u = char16_t(quint8(bytes[i]) << 8 | quint8(bytes[i + 1]));
        std::memcpy(units.data() + i, &u, 2);
    }
    out = units;
    return 0;
}

int miniXMLGetUnicodeString(QByteArray* doc, const char* name, QString& out)
{
    QByteArray units;
    const int rc = miniXMLGetUnicodeString(doc, name, units);
    if (rc != 0) {
        out = QString();
        return rc;
    }
    out = QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
    return 0;
}

QString getStringFromMiniXML(QByteArray* doc, const char* name)
{
    QString text;
    if (miniXMLGetUnicodeString(doc, name, text) != 0)
        return UNKNOWN_QSTRING_VALUE;
    return text;
}
