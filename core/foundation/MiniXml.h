#pragma once
// miniXML: a small line-oriented text format of named, typed values (not XML). A document is
// a header line beginning "<miniXML 1.0", the line "<begin>", one line per entry
// "<name><TYPE><length><value>", and the line "<end>". Nothing is escaped: values are
// delimited by their length, so an ASCII value may hold any byte.
//
// Free functions over a document the caller owns. Lookups walk the entries one by one, each
// skipped by its stated length, so text inside a value never shadows a real entry.

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// Kind numbers reported by miniXMLGetNamedRawData.
enum MiniXmlKind : qint16 {
    kMiniXmlUint16 = 1,
    kMiniXmlUint32 = 2,
    kMiniXmlUint64 = 3,
    kMiniXmlAscii = 4,
    kMiniXmlHex = 5,
    kMiniXmlUtf16 = 6,
};

// Lookup results.
enum MiniXmlResult : qint16 {
    kMiniXmlFound = 0,
    kMiniXmlNoHeader = -2,     // does not begin with "<miniXML "
    kMiniXmlNoBegin = -3,
    kMiniXmlNoEnd = -4,
    kMiniXmlNoEntry = -5,
    kMiniXmlBadField = -6,     // a type, length or value field is not closed or not complete
    kMiniXmlUnknownType = -7,
};

// Stands for a string entry that cannot be read.
extern const QString UNKNOWN_QSTRING_VALUE;

// Writing; each returns 0.
int miniXMLCreate(QByteArray* doc);
int miniXMLAddUint16(QByteArray* doc, const char* name, quint16 value);
int miniXMLAddUint32(QByteArray* doc, const char* name, quint32 value);
int miniXMLAddUint64(QByteArray* doc, const char* name, quint64 value);
int miniXMLAddcString(QByteArray* doc, const char* name, const QByteArray& value);
int miniXMLAddHexData(QByteArray* doc, const char* name, const QByteArray& value);
int miniXMLAddUnicodeString(QByteArray* doc, const char* name, const QString& value);
int miniXMLEndCreation(QByteArray* doc);

// A whole document from a map, entries in key order: Bool, Int and UInt as UINT32, LongLong
// and ULongLong as UINT64, QString as UTF16; other kinds are skipped with a FATAL line.
QByteArray miniXMLFromQVariantMap(const QVariantMap& values);

// 0 written (one NUL byte follows the document in the file); -2 empty document; -1 the file
// cannot be opened; -3 the write failed (the file is left as it was before).
int miniXMLWriteToFile(QByteArray* doc, const QString& path);
// 0 with the regular file's whole content in doc; -1 otherwise, doc unchanged.
int miniXMLCreateFromFile(QByteArray* doc, const QString& path);

// The raw value text and kind of the named entry (a MiniXmlResult).
qint16 miniXMLGetNamedRawData(const QByteArray* doc, const QByteArray& name, QByteArray& value, qint16* kind);

// 0 when the entry exists with the matching kind, out set; -1 otherwise, out unchanged.
int miniXMLGetUint16(const QByteArray* doc, const char* name, quint16* out);
int miniXMLGetUint32(const QByteArray* doc, const char* name, quint32* out);
int miniXMLGetUint64(const QByteArray* doc, const char* name, quint64* out);
// The lookup's result; on 0 out holds the raw value text of the entry, whatever its kind.
int miniXMLGetcString(const QByteArray* doc, const char* name, QByteArray& out);
// As miniXMLGetcString, decoded as UTF-8.
int miniXMLGetCstringFromQString(QByteArray* doc, const char* name, QString& out);
// 0 with the decoded bytes of a HEX entry; -1 otherwise (also for digits that are not hex or
// an odd count of them), out unchanged.
int miniXMLGetHexData(const QByteArray* doc, const char* name, QByteArray& out);
// 0 with the UTF-16 code units of a UTF16 entry as bytes in host order; -1 otherwise.
int miniXMLGetUnicodeString(QByteArray* doc, const char* name, QByteArray& out);
// The byte form's result; out is the text, or empty when the entry could not be read.
int miniXMLGetUnicodeString(QByteArray* doc, const char* name, QString& out);
// The text of the UTF16 entry, or UNKNOWN_QSTRING_VALUE.
QString getStringFromMiniXML(QByteArray* doc, const char* name);
