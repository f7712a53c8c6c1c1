#pragma once
// A property list held as its top-level dictionary: a string-keyed map of variant values,
// sorted by the keys' UTF-16 code units. Reads XML and binary ("bplist00") property lists,
// writes XML only.
//
// The document is the map: callers use the QVariantMap operations (value, contains, insert,
// remove, operator[]) directly. Copies share the map until one of them changes it; one
// document is used by one thread at a time.
//
// Reading never fails loudly: input that cannot be read gives an empty document.

#include "core/foundation/TwoDecimalDouble.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QIODevice;

class PListDocument : public QVariantMap {
public:
    PListDocument() = default;
    explicit PListDocument(const QVariantMap& map);
    // Binary when the bytes begin with "bplist00", XML otherwise.
    explicit PListDocument(const QByteArray& bytes);
    // Peeks at the first eight bytes to choose the format. XML is read from the current
    // position; binary data is addressed from the device's start. The caller owns the
    // device and has opened it for reading.
    explicit PListDocument(QIODevice* device);

    PListDocument(const PListDocument&) = default;
    PListDocument& operator=(const PListDocument&) = default;
    ~PListDocument() = default;

    // Reads the file at path; an unreadable file gives an empty document. With
    // skipControlCharacters, XML content reaches the reader with control characters other
    // than tab, line feed and carriage return turned into '?'. The document keeps control
    // characters in the strings it writes (see toData).
    static PListDocument fromPath(const QString& path, bool skipControlCharacters);

    // The whole document as an XML property list (UTF-8). autoFormatting indents with four
    // spaces per level; false gives the compact form with no white space between tags.
    QByteArray toData(bool autoFormatting) const;

    // Writes toData(autoFormatting) through a temporary file renamed over the path, keeping
    // the mode (and, for root, the owner) of the file it replaces; a new file gets 0644.
    // True when the file was replaced with more than zero bytes.
    bool save(const QString& path, bool autoFormatting) const;

    // Copies every entry of other into this document, replacing values of shared keys.
    void merge(const PListDocument& other);

    // The XML element(s) of one value alone, compact, with no declaration or plist root.
    static QByteArray serializeToXML(const QVariant& value);
    // Reads the first element of xml as one value; an invalid QVariant when there is none
    // or it is malformed.
    static QVariant deserializeFromXML(const QString& xml);

    QVariantMap& map() { return *this; }
    const QVariantMap& map() const { return *this; }

    bool keepsControlCharacters() const { return m_keepControlCharacters; }

private:
    void readBytes(const QByteArray& bytes);

    bool m_keepControlCharacters = false;
};
