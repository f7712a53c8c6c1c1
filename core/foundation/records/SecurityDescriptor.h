#pragma once
// The access-control list of a fileset item with its owner and group identities, in one
// platform-neutral byte form (the same bytes travel after each item of a container file).
// Identities are security-identifier text ("S-1-5-...", form 2) when the directory gives one,
// else the 16 raw UUID bytes (form 1).
//
// Byte form (QDataStream version 10, big-endian): owner length, group length (both ignored
// when reading), entry count, ownerForm, owner and group as stream byte arrays, then each
// entry in HXACE's stream form. An empty descriptor is zero bytes.

#include "core/foundation/records/HXACE.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace HX {

class SecurityDescriptor {
public:
    enum OwnerForm : quint32 { NoOwner = 0, UuidBytes = 1, SidText = 2 };

    SecurityDescriptor() = default;
    // Damaged bytes give the entries that read in full.
    explicit SecurityDescriptor(const QByteArray& bytes);

    QByteArray toByteArray() const;
    bool isEmpty() const;
    // The identity bytes of the entries are not compared.
    bool operator==(const SecurityDescriptor& other) const;

    quint32 ownerForm = NoOwner;
    QByteArray owner;
    QByteArray group;
    QList<HXACE> entries;
};

// A Windows well-known identifier mapped to a local user or group.
struct sidPredefinedUnixLookup {
    bool isUser = false;
    quint32 unixId = 0;
    QString name; // empty when nothing matched
};

sidPredefinedUnixLookup predefinedSids(const QString& sid);

} // namespace HX
