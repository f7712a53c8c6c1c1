#pragma once
// The inventory data pending or in flight: a macOS client record with the merge rules of the
// delivery. Top-level values are replaced as a whole, custom-field values accumulate.

#include "model/HXIMacOSClient.h"

class PlatformClient : public HXIMacOSClient {
public:
    PlatformClient() = default;
    // Shares the record's map.
    PlatformClient(const HXIMacOSClient& record); // NOLINT: a record is a platform client

    // Inserts every key of `other` this record lacks; present keys keep their value, except that
    // the "CustomFields" of both are united field by field (this record's fields win).
    void setDefaults(const PlatformClient& other);
    // Writes every key of `other` over this record; when both carry "CustomFields", the fields
    // only this record has are kept.
    void mergeWith(const PlatformClient& other);
    // Drops every top-level key whose value equals `other`'s.
    void prune(const PlatformClient& other) { HXIBaseClass::prune(other.m_data); }

    static const QString CustomFieldsKey; // "CustomFields"
};
