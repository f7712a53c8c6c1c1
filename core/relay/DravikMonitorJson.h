#pragma once
// Converts a relay's status and preference documents (miniXML) to JSON objects and back, and
// checks a JSON object of preference changes before it is applied. Free functions over two
// constant field tables; callable from any thread.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace DravikMonitorJson {

enum FieldKind : qint32 {
    kUint16 = 0,
    kUint32 = 1,
    kUint64 = 2,
    kAscii = 3,
    kUnicode = 4,
    kVersion = 5, // UINT32 major << 24 | minor << 16 | patch << 8, as "1.2.3"
};

struct Field {
    const char* name;
    FieldKind kind;
    bool settable;
};

QJsonObject statusToJson(const QByteArray& miniXml);
QByteArray statusFromJson(const QJsonObject& status);
QJsonObject preferencesToJson(const QByteArray& miniXml);
QByteArray preferencesFromJson(const QJsonObject& preferences);
QJsonObject settablePreferencesToJson(const QByteArray& miniXml);
// Empty when every change may be applied, else the first problem.
QString validatePreferences(const QJsonObject& changes);

} // namespace DravikMonitorJson
