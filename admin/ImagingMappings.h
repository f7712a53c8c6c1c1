#pragma once
// One imaging mapping of the server: a device (client id and MAC addresses) tied to an image
// type, its fileset ids, the last imaging time and an enabled flag. Holds the server's JSON
// object as it came; copies share the map until one changes. No lock.

#include "core/foundation/ucgid_t.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class ImagingMappings {
public:
    ImagingMappings() = default;

    // Shares the server's map; nothing is validated or converted.
    static ImagingMappings fromVariant(const QVariantMap& map);
    QVariantMap toVariant() const { return m_map; }

    // A client id and at least one MAC address.
    bool isValid() const;

    int imageType() const;
    void setImageType(int type);
    QStringList macAddresses() const;
    void setMacAddresses(const QSet<QString>& addresses);
    // Entries that do not convert read as 0 and keep their place.
    QList<quint32> filesetIds() const;
    void setFilesetIds(const QVariantList& ids);
    QDateTime lastImageDate() const;
    void setLastImageDate(const QDateTime& date);
    ucgid_t clientId() const;
    // Id 0 is stored as a null value.
    void setClientId(ucgid_t id);
    bool enabled() const;
    void setEnabled(bool enabled);

private:
    QVariantMap m_map;
};
