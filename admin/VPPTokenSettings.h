#pragma once
// One volume-purchase token (an organisation or location) as the administration side edits
// it: the organisation record with the token's own keys beside it. Every value lives in the
// record's map; the token itself is the server's value, never one of ours. Plain value type,
// no lock.

#include "model/HXIOrganization.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class VPPTokenSettings : public HXIOrganization {
public:
    // What the server reports the token's removal would do to the self-service portal.
    enum KioskRemovalImpact { NoKioskImpact = 0, KioskRemoved = 1, KioskShortage = 2 };

    // Shares the map; nothing is checked.
    static VPPTokenSettings fromVariant(const QVariantMap& map);

    QString getToken() const;
    void setToken(const QString& token);
    // 4294967295 when absent.
    quint32 getId() const;
    void setId(quint32 id);
    int getFilesetCount() const;
    void setFilesetCount(int count);
    int getKioskLicenseCount() const;
    void setKioskLicenseCount(int count);
    // The wire texts "kiosk_removed" and "kiosk_shortage", compared exactly; anything else
    // (or nothing) is NoKioskImpact.
    KioskRemovalImpact getKioskRemovalImpact() const;
    void setKioskRemovalImpact(const QString& wireText);
    // The organisation's "auto_create_fileset_group" read as a 32-bit id: 0 is never stored
    // (it removes the key) and 99 is reported for 0 or absence.
    quint32 getAutoCreateFilesetGroupId() const;
    void setAutoCreateFilesetGroupId(quint32 id);
};

QVariant toVariant(const VPPTokenSettings& settings);
