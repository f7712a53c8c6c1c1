#pragma once
// The lenient conversions every reader of a properties list shares: a value of another kind
// gives the default, never an error. Code that reads a key directly through its constant uses
// these to read it as FilesetPropertyTools does.

#include "core/foundation/GpbBytes.h"
#include "core/foundation/PListDocument.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace HX::fileset_properties {

inline bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// A boolean, or a number (non-zero is true); anything else is false.
inline bool truthValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumeric(value))
        return value.toDouble() != 0;
    return false;
}

inline bool truthValue(const PListDocument& doc, const QString& key) { return truthValue(doc.value(key)); }

inline quint32 unsignedValue(const PListDocument& doc, const QString& key)
{
    const QVariant value = doc.value(key);
    return isNumeric(value) ? value.toUInt() : 0;
}

inline quint64 unsigned64Value(const PListDocument& doc, const QString& key)
{
    const QVariant value = doc.value(key);
    return isNumeric(value) ? value.toULongLong() : 0;
}

inline qint64 integerValue(const PListDocument& doc, const QString& key, bool* ok = nullptr)
{
    const QVariant value = doc.value(key);
    if (ok)
        *ok = isNumeric(value);
    return isNumeric(value) ? value.toLongLong() : 0;
}

// Any scalar as text; containers and data give the fallback.
inline QString stringValue(const PListDocument& doc, const QString& key, const QString& fallback = QString())
{
    const QVariant value = doc.value(key);
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QByteArray:
        return fallback;
    default:
        return value.canConvert<QString>() ? value.toString() : fallback;
    }
}

inline QVariantList listValue(const PListDocument& doc, const QString& key)
{
    const QVariant value = doc.value(key);
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
        return value.toList();
    return QVariantList();
}

// Requirement words are strings; "minimumMemory" is followed by a number, which never equals
// a word.
inline bool holdsWord(const QVariantList& list, const QString& word)
{
    for (const QVariant& entry : list) {
        if (entry.typeId() == QMetaType::QString && entry.toString() == word)
            return true;
    }
    return false;
}

// The message kept under key; false when the key is absent, holds no data or does not decode
// (the message may then hold part of the data).
template <typename Message>
bool messageValue(const PListDocument& doc, const QString& key, Message& message)
{
    const auto it = doc.constFind(key);
    if (it == doc.constEnd() || it->typeId() != QMetaType::QByteArray)
        return false;
    return HX::gpbFromBytes(message, it->toByteArray());
}

template <typename Message>
void setMessageValue(PListDocument& doc, const QString& key, const Message& message)
{
    doc.insert(key, HX::gpbToBytes(message));
}

} // namespace HX::fileset_properties
