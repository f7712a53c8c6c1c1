#pragma once
// One payload of a device policy: a map of named values identified by a reverse-DNS bundle id,
// and the process-wide registry that turns a payload map into the object of its class.
//
// The registry is filled by static registrars before main (PolicyPayloadRegistrars.cpp and the
// client's policy code) and only read afterwards, so it has no lock. Payloads are plain values.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>

class PolicyPayload {
public:
    PolicyPayload() = default;
    explicit PolicyPayload(const QVariantMap& fields) : m_fields(fields) {}
    virtual ~PolicyPayload() = default;

    virtual QString bundleId() const = 0;
    virtual bool isUnique() const { return true; }
    virtual bool isUserScopeOnlyPayload() const { return false; }
    virtual bool isSystemScopeOnlyPayload() const { return false; }

    // 0 when "fsId" is absent or no unsigned number.
    quint32 fsId() const;
    void set_fsId(quint32 id);
    // The fields with "bundle_id" set to bundleId().
    QVariantMap toVariant() const;

    const QVariantMap& fields() const { return m_fields; }
    QVariantMap& fields() { return m_fields; }

protected:
    QString text(const QString& key) const { return m_fields.value(key).toString(); }
    bool has(const QString& key) const { return m_fields.contains(key); }

    QVariantMap m_fields;
};

// Inserts every entry of source into target, overwriting entries of the same key.
void mergeTwoMaps(QVariantMap& target, const QVariantMap& source);

template <typename Signature>
class PolicyAbstractFactory;

// Bundle id -> factory. The map is a function-local static, so registrars work in any order of
// static initialisation.
template <>
class PolicyAbstractFactory<PolicyPayload*(const QVariantMap&)> {
public:
    using Function = std::function<PolicyPayload*(const QVariantMap&)>;

    static std::map<QString, Function>& map()
    {
        static std::map<QString, Function> registry;
        return registry;
    }
    // Replaces an entry already there.
    static void registerForm(const QString& bundleId, Function factory) { map()[bundleId] = std::move(factory); }
    // An empty function when the id is not registered.
    static Function getFunction(const QString& bundleId)
    {
        const auto it = map().find(bundleId);
        return it == map().end() ? Function() : it->second;
    }
};

using PolicyPayloadRegistry = PolicyAbstractFactory<PolicyPayload*(const QVariantMap&)>;

namespace PolicyPayloadFactory {
// A new payload of the class registered for the map's "bundle_id", owned by the caller; null
// when none is.
PolicyPayload* createInstance(const QVariantMap& map);
} // namespace PolicyPayloadFactory

// Ends the process: a registry that cannot be filled leaves the daemon without its payloads.
[[noreturn]] void policyPayloadRegistrationFailed();

// One static instance per payload class T registers T's factory.
template <typename T>
class PolicyPayloadFactoryRegister {
public:
    explicit PolicyPayloadFactoryRegister(const QString& bundleId)
        : m_bundleId(bundleId)
    {
        try {
            PolicyPayloadRegistry::registerForm(bundleId, [](const QVariantMap& map) -> PolicyPayload* {
                T* payload = new T();
                mergeTwoMaps(payload->fields(), map);
                return payload;
            });
        } catch (...) {
            policyPayloadRegistrationFailed();
        }
    }

private:
    // Which class this registrar stands for; also keeps the object (and its symbol) in the program.
    QString m_bundleId;
};
