#include "core/relay/DravikMonitorJson.h"

#include "core/foundation/MiniXml.h"

#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <vector>

namespace DravikMonitorJson {

namespace {

const std::vector<Field>& preferenceFields()
{
    static const std::vector<Field> fields = {
        {"dravikName", kAscii, true},
        {"dravikLocation", kAscii, true},
        {"dravikPort", kUint16, true},
        {"HXServerAddr", kAscii, false},
        {"HXServerPort", kUint16, false},
        {"server1Addr", kAscii, true},
        {"server1Port", kUint16, true},
        {"server2Addr", kAscii, true},
        {"server2Port", kUint16, true},
        {"server3Addr", kAscii, true},
        {"server3Port", kUint16, true},
        {"server4Addr", kAscii, true},
        {"server4Port", kUint16, true},
        {"server5Addr", kAscii, true},
        {"server5Port", kUint16, true},
        {"deleteUnusedFilesets", kUint16, true},
        {"debugLevel", kUint16, true},
        {"filesetCheckInterval", kUint32, true},
        {"disableFilesetValidation", kUint16, false},
        {"disableDownloads", kUint16, false},
        {"bandwidthMaxKBps", kUint32, false},
        {"maxConnections", kUint16, true},
        {"maxConfigurableConnections", kUint16, false},
        {"maxActiveDownloadsPct", kUint16, true},
        {"maxFiles", kUint32, true},
        {"statsInterval", kUint64, true},
        {"sendToInventoryInterval", kUint64, true},
        {"sharedPrefsLoadInterval", kUint64, true},
        {"sharedPrefsLoadRetryInterval", kUint64, true},
        {"maxBytesPendingWrite", kUint64, true},
        {"fileWriterBufferSize", kUint64, true},
        {"freeDiskSpaceLimitMB", kUint64, true},
        {"serverIOThreads", kUint32, true},
        {"serverDedicatedHighPriorityIOThreads", kUint32, true},
        {"numForwardThreads", kUint32, true},
        {"incompatConnectRecoverySecs", kUint64, true},
        {"maxClientSvcSessions", kUint32, true},
        {"connectorProbeSecs", kUint32, true},
        {"connectorTimeoutSecs", kUint32, true},
        {"connectorRetrySecs", kUint32, true},
        {"connectorAttempts", kUint32, true},
        {"connectorAttemptDelaySecs", kUint32, true},
    };
    return fields;
}

const std::vector<Field>& statusFields()
{
    static const std::vector<Field> fields = {
        {"numFreeBytesOnMyRoot", kUint64, false},
        {"msvSvcActiveConnections", kUint64, false},
        {"numFilesServed", kUint64, false},
        {"httpDataTransferred", kUint64, false},
        {"httpDataCacheSize", kUint64, false},
        {"numKBServed", kUint64, false},
        {"numFilesLoaded", kUint64, false},
        {"numKBLoaded", kUint64, false},
        {"num2FilesLoaded", kUint64, false},
        {"num2KBLoaded", kUint64, false},
        {"num3FilesLoaded", kUint64, false},
        {"num3KBLoaded", kUint64, false},
        {"num4FilesLoaded", kUint64, false},
        {"num4KBLoaded", kUint64, false},
        {"num5FilesLoaded", kUint64, false},
        {"num5KBLoaded", kUint64, false},
        {"numKBRemaining", kUint64, false},
        {"numFilesRemaining", kUint64, false},
        {"dravikLaunchTime", kUint32, false},
        {"lastServerConnectTime", kUint32, false},
        {"last2ServerConnectTime", kUint32, false},
        {"last3ServerConnectTime", kUint32, false},
        {"last4ServerConnectTime", kUint32, false},
        {"last5ServerConnectTime", kUint32, false},
        {"dravikVersion", kVersion, false},
        {"dravikRevision", kUnicode, false},
        {"numfileID", kUint32, false},
        {"serverStatus", kUint32, false},
        {"serverRejectedSslConnectionCount", kUint32, false},
    };
    return fields;
}

const Field* findPreference(const QString& name)
{
    for (const Field& field : preferenceFields())
        if (name == QLatin1String(field.name))
            return &field;
    return nullptr;
}

QJsonObject toJson(const QByteArray& doc, const std::vector<Field>& fields, bool settableOnly)
{
    QByteArray document = doc;
    QJsonObject out;
    for (const Field& field : fields) {
        if (settableOnly && !field.settable)
            continue;
        const QString key = QString::fromLatin1(field.name);
        switch (field.kind) {
        case kUint16: {
            quint16 value = 0;
            if (miniXMLGetUint16(&document, field.name, &value) == 0)
                out.insert(key, int(value));
            break;
        }
        case kUint32: {
            quint32 value = 0;
            if (miniXMLGetUint32(&document, field.name, &value) == 0)
                out.insert(key, qint64(value));
            break;
        }
        case kUint64: {
            quint64 value = 0;
            if (miniXMLGetUint64(&document, field.name, &value) == 0)
                out.insert(key, static_cast<qint64>(value));
            break;
        }
        case kAscii: {
            QByteArray value;
            if (miniXMLGetcString(&document, field.name, value) == 0)
                out.insert(key, QString::fromUtf8(value));
            break;
        }
        case kUnicode: {
            QString value;
            if (miniXMLGetUnicodeString(&document, field.name, value) == 0)
                out.insert(key, value);
            break;
        }
        case kVersion: {
            quint32 value = 0;
            if (miniXMLGetUint32(&document, field.name, &value) == 0)
                out.insert(key, QStringLiteral("%1.%2.%3").arg(value >> 24).arg((value >> 16) & 0xFF).arg((value >> 8) & 0xFF));
            break;
        }
        }
    }
    return out;
}

// The integer value of a JSON number; 0 when it is not a whole number or lies outside the
// 64-bit range.
quint64 wholeNumber(const QJsonValue& value)
{
    const double d = value.toDouble();
    if (!value.isDouble() || !std::isfinite(d) || std::floor(d) != d || d < -9.2e18 || d > 1.8e19)
        return 0;
    // An integer kept exactly (a 64-bit counter) must not go through the double.
    const qint64 exact = value.toInteger();
    if (double(exact) == d)
        return static_cast<quint64>(exact);
    if (d < 0)
        return static_cast<quint64>(static_cast<qint64>(d));
    return static_cast<quint64>(d);
}

quint32 versionFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    quint32 value = 0;
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const uint part = parts.at(i).toUInt(&ok);
        const quint32 byte = ok ? (part & 0xFF) : 0;
        value |= byte << (24 - 8 * i);
    }
    return value;
}

QByteArray fromJson(const QJsonObject& object, const std::vector<Field>& fields)
{
    QByteArray doc;
    miniXMLCreate(&doc);
    for (const Field& field : fields) {
        const QJsonValue value = object.value(QLatin1String(field.name));
        if (value.isUndefined() || value.isNull())
            continue;
        switch (field.kind) {
        case kUint16:
            miniXMLAddUint16(&doc, field.name, static_cast<quint16>(wholeNumber(value)));
            break;
        case kUint32:
            miniXMLAddUint32(&doc, field.name, static_cast<quint32>(wholeNumber(value)));
            break;
        case kUint64:
            miniXMLAddUint64(&doc, field.name, wholeNumber(value));
            break;
        case kAscii:
            miniXMLAddcString(&doc, field.name, value.toString().toUtf8());
            break;
        case kUnicode:
            miniXMLAddUnicodeString(&doc, field.name, value.toString());
            break;
        case kVersion:
            miniXMLAddUint32(&doc, field.name, versionFromText(value.toString()));
            break;
        }
    }
    miniXMLEndCreation(&doc);
    return doc;
}

} // namespace

QJsonObject statusToJson(const QByteArray& miniXml)
{
    return toJson(miniXml, statusFields(), false);
}

QByteArray statusFromJson(const QJsonObject& status)
{
    return fromJson(status, statusFields());
}

QJsonObject preferencesToJson(const QByteArray& miniXml)
{
    return toJson(miniXml, preferenceFields(), false);
}

QByteArray preferencesFromJson(const QJsonObject& preferences)
{
    return fromJson(preferences, preferenceFields());
}

QJsonObject settablePreferencesToJson(const QByteArray& miniXml)
{
    return toJson(miniXml, preferenceFields(), true);
}

QString validatePreferences(const QJsonObject& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const Field* field = findPreference(it.key());
        if (!field)
            continue;
        const QString name = QString::fromLatin1(field->name);
        if (!field->settable)
            return QStringLiteral("'%1' cannot be changed through the Halvex Server").arg(name);
        const QJsonValue value = it.value();
        if (field->kind == kAscii || field->kind == kUnicode || field->kind == kVersion) {
            if (!value.isString() || value.toString().contains(QLatin1Char('<')) || value.toString().contains(QLatin1Char('>')))
                return QStringLiteral("'%1' must be a string without '<' or '>'").arg(name);
            continue;
        }
        quint64 minimum = 0;
        quint64 maximum = field->kind == kUint16 ? 65535u : field->kind == kUint32 ? 4294967295u : (quint64(1) << 63);
        if (name == QLatin1String("dravikPort")) {
            minimum = 1024;
            maximum = 65535;
        } else if (name == QLatin1String("maxActiveDownloadsPct")) {
            maximum = 100;
        }
        const double d = value.toDouble();
        const bool ok = value.isDouble() && std::isfinite(d) && std::floor(d) == d && d >= double(minimum)
                        && d <= double(maximum);
        if (!ok)
            return QStringLiteral("'%1' must be an integer between %2 and %3").arg(name).arg(minimum).arg(maximum);
    }
    return QString();
}

} // namespace DravikMonitorJson
