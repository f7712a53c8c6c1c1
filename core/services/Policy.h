#pragma once
// A device policy: the ordered payloads of the "payloads" list the server sends, owned by the
// policy. Moved, not copied; one thread at a time.

#include "core/services/PolicyPayloads.h"

#include <QList>
#include <QPair>
#include <QVariantList>

#include <memory>
#include <vector>

class Policy {
public:
    Policy() = default;
    Policy(Policy&&) = default;
    Policy& operator=(Policy&&) = default;
    Policy(const Policy&) = delete;
    Policy& operator=(const Policy&) = delete;

    // Recognised elements become payloads in list order; the others go unchanged to
    // unrecognised (when given), also in list order. An element that is no map reads as an
    // empty one.
    static Policy fromVariant(const QVariantList& list, QVariantList* unrecognised = nullptr);
    QVariantList toVariant() const;

    // Non-owning, valid while the policy lives.
    template <typename T>
    QList<T*> payloads() const
    {
        QList<T*> found;
        for (const auto& payload : m_payloads)
            if (payload->bundleId() == T::_bundleId())
                found.append(static_cast<T*>(payload.get()));
        return found;
    }
    template <typename T>
    T* payload() const
    {
        for (const auto& payload : m_payloads)
            if (payload->bundleId() == T::_bundleId())
                return static_cast<T*>(payload.get());
        return nullptr;
    }

    // The first general, DDM or DDM-asset payload's name, else "Unnamed".
    QString name() const;

    // (bundle id, isUnique) of each recognised element, in list order.
    static QList<QPair<QString, bool>> configuredPayloads(const QVariantList& list);
    // The recognised elements of that bundle id, each with "fsId" set to filesetId.
    static QVariantList getPayloadByBundleID(const QVariantList& list, const QString& bundleId, quint32 filesetId);

    void append(std::unique_ptr<PolicyPayload> payload) { m_payloads.push_back(std::move(payload)); }
    const std::vector<std::unique_ptr<PolicyPayload>>& all() const { return m_payloads; }
    bool isEmpty() const { return m_payloads.empty(); }

private:
    std::vector<std::unique_ptr<PolicyPayload>> m_payloads;
};

// A general payload named name, then a portal-branding payload with app_name (no fields at all
// when appName is empty).
Policy createKioskPolicy(const QString& name, const QString& appName);
