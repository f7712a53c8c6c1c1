#pragma once
// The stored forms of a smart-group rule tree: the JSON document "smart_group" (read and
// written) and the legacy binary rule stream (read only). Serializers are stateless: any
// thread, on trees no other thread changes meanwhile. Readers return a new tree owned by the
// caller, or null; writers return bytes, empty on failure. Every refusal is logged; nothing throws.

#include <QByteArray>

class Rule;

// Format version of the JSON document; the only one read.
inline constexpr qint8 kRuleFormatVersion = 2;
inline constexpr qint8 kMinSupportedRuleFormatVersion = 2;
// Logical rules nested deeper than this (the root counts as one level) are refused by the
// readers and the writer, so that stored trees from outside cannot exhaust the stack.
inline constexpr int kMaxRuleNestingDepth = 64;

class ExpressionSerializer {
public:
    enum Format : qint32 { Unknown = 0, Binary = 1, Json = 2 };

    virtual ~ExpressionSerializer() = default;
    virtual Rule* deserialize(const QByteArray& bytes) = 0;
    virtual QByteArray serialize(const Rule* rule) = 0;

    // 0 for no bytes, 2 when the first byte is "{", else 1.
    static Format autoDetectFormat(const QByteArray& bytes);
    // A new serializer owned by the caller; null for Unknown.
    static ExpressionSerializer* createSerializerForFormat(Format format);
};
