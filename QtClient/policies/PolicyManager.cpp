/*
 * Applies a policy payload by payload, stores it on disk and keeps state records by payload kind
 * and fileset id. The constructor reads the saved states, runs the stored policy through newPolicy
 * like a fresh one, then lets restoreStates put saved records over the new ones. These steps meet
 * in m_states: keepConfigurationRecord and removePolicy change it, saveState writes it and
 * policyInfo copies it out. The policyChanged signal follows a save, when records were removed or
 * a software update fileset is new.
 */
#include "QtClient/policies/PolicyManager.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PListDocument.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SystemRoot.h"

#include <QDir>
#include <QFileInfo>

// The client's own registrars; registering an id again replaces it with an equal factory.
static PolicyPayloadFactoryRegister<BlockerScriptPayload> s__BlockerScriptPayload__clientRegistrar(
    BlockerScriptPayload::_bundleId());
static PolicyPayloadFactoryRegister<SoftwareUpdatePayload> s__SoftwareUpdatePayload__clientRegistrar(
    SoftwareUpdatePayload::_bundleId());
static PolicyPayloadFactoryRegister<KioskPayload> s__KioskPayload__clientRegistrar(KioskPayload::_bundleId());
static PolicyPayloadFactoryRegister<PrivacyJustificationPayload> s__PrivacyJustificationPayload__clientRegistrar(
    PrivacyJustificationPayload::_bundleId());

namespace {

const QString kPayloads = QStringLiteral("payloads");
const QString kStates = QStringLiteral("states");

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs());
}

HXIPolicy makeRecord(HXIPolicy::EPayload kind, quint32 filesetId, bool active)
{
    HXIPolicy record;
    record.setPolicy_type(HXIPolicy::EPolicy_type::Configuration);
    record.setPayload(kind);
    record.setLast_update(now());
    record.setIs_active(active);
    record.setFileset_id(filesetId);
    return record;
}

} // namespace

PolicyManager::PolicyManager(QObject* parent)
    : QObject(parent)
{
    // Read before the policy is applied: applying it may save the states afresh.
    const std::optional<PListDocument> states = readStoredStates();
    const PListDocument stored = PListDocument::fromPath(policyDataPath(), false);
    newPolicy(Policy::fromVariant(stored.value(kPayloads).toList()));
    // Has to follow newPolicy: restoreStates takes back only what matches a payload in force, and
    // before that call nothing would match.
    if (states)
        restoreStates(*states);
}

QString PolicyManager::policyFolder()
{
    return HX::systemPath(QStringLiteral("/private/var/Halvex"));
}

QString PolicyManager::policyDataPath()
{
    return policyFolder() + QStringLiteral("/policy.data");
}

QString PolicyManager::policyStatePath()
{
    return policyFolder() + QStringLiteral("/policy.state");
}

void PolicyManager::newPolicy(const Policy& policy)
{
    PListDocument document;
    document.insert(kPayloads, policy.toVariant());
    // A failed write is only logged; the policy is still applied in memory.
    if (!document.save(policyDataPath(), true))
        LOG_WARN("[%1] Cannot write %2", "newPolicy", policyDataPath());

    // Unlike the payloads below, a blocker script gets no state record here. Without one in the
    // policy, the held payload returns to its default and the records of its kind go.
    if (const BlockerScriptPayload* blocker = policy.payload<BlockerScriptPayload>()) {
        mergeTwoMaps(m_blockerScript.fields(), blocker->toVariant());
    } else {
        m_blockerScript = BlockerScriptPayload();
        removePolicy(Kind::BlockerScript);
    }
    // Cleared for every policy, since a script result obtained under the earlier one says nothing
    // about this one.
    m_lastBlockerEvaluation = QDateTime();

    if (const KioskPayload* kiosk = policy.payload<KioskPayload>()) {
        applyKioskPolicy(kiosk);
        keepConfigurationRecord(Kind::KioskPolicy, kiosk->fsId(), true, true);
    } else {
        applyKioskPolicy(nullptr);
        removePolicy(Kind::KioskPolicy);
    }

    // A policy can carry several of these, so the records of different filesets stay side by side,
    // whereas the kiosk and privacy kinds keep a single fileset.
    const QList<SoftwareUpdatePayload*> updates = policy.payloads<SoftwareUpdatePayload>();
    for (const SoftwareUpdatePayload* update : updates) {
        // The record first, so that the save of a newly seen fileset holds it.
        keepConfigurationRecord(Kind::SoftwareUpdatePolicy, update->fsId(), false, false);
        updateSoftwareUpdatePolicies(*update);
    }
    if (updates.isEmpty()) {
        m_softwareUpdates.clear();
        removePolicy(Kind::SoftwareUpdatePolicy);
    }

    if (const PrivacyJustificationPayload* privacy = policy.payload<PrivacyJustificationPayload>())
        keepConfigurationRecord(Kind::PrivacyJustificationPolicy, privacy->fsId(), true, true);
    else
        removePolicy(Kind::PrivacyJustificationPolicy);
}

// Makes sure the fileset has a record, in memory only: no save and no signal happen here. With
// records for filesets 5 and 7, a call for 7 that drops the others removes 5 and leaves 7 as it
// was; a call for 9 leaves just a new 9.
void PolicyManager::keepConfigurationRecord(Kind kind, quint32 filesetId, bool active, bool dropOtherFilesets)
{
    std::map<quint32, HXIPolicy>& records = m_states[kind];
    if (dropOtherFilesets)
        std::erase_if(records, [filesetId](const auto& entry) { return entry.first != filesetId; });
    // A record of the same fileset keeps its first "last_update".
    if (records.find(filesetId) == records.end())
        records.emplace(filesetId, makeRecord(kind, filesetId, active));
}

void PolicyManager::removePolicy(Kind kind)
{
    const auto it = m_states.find(kind);
    if (it == m_states.end())
        return;
    // A kind can be present with an empty map. It is then erased quietly, because saveState skips
    // empty kinds and the file would not change.
    const bool had = !it->second.empty();
    m_states.erase(it);
    if (!had)
        return;
    saveState();
    Q_EMIT policyChanged();
}

void PolicyManager::saveState()
{
    QVariantMap states;
    for (const auto& [kind, records] : m_states) {
        if (records.empty())
            continue;
        // Property list dictionaries take only string keys, so filesets 5 and 12 of one kind are
        // saved as "5" and "12" under that kind's name.
        QVariantMap byFileset;
        for (const auto& [filesetId, record] : records)
            byFileset.insert(QString::number(filesetId), record.m_data);
        states.insert(HXIPolicy::convertToValuePayload(kind), byFileset);
    }
    PListDocument document;
    document.insert(kStates, states);
    if (!document.save(policyStatePath(), true))
        LOG_WARN("[%1] Cannot write %2", "saveState", policyStatePath());
}

std::optional<PListDocument> PolicyManager::readStoredStates()
{
    const QString path = policyStatePath();
    // A missing file is no error, as before the first save, so it passes without a log line. With
    // no states returned, the constructor keeps the records newPolicy made.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    const PListDocument stored = PListDocument::fromPath(path, false);
    if (stored.isEmpty()) {
        LOG_WARN("[%1] No states could be read from %2", "readStoredStates", path);
        // Kept for a look; the states are rebuilt from the policy.
        HX::SafeFile::keepAside(path);
        return std::nullopt;
    }
    return stored;
}

// Replaces the records newPolicy has just made with the saved ones, so that a restart does not
// reset their last_update.
void PolicyManager::restoreStates(const PListDocument& stored)
{
    const QVariantMap states = stored.value(kStates).toMap();
    for (auto kindIt = states.cbegin(); kindIt != states.cend(); ++kindIt) {
        // A kind name that does not convert is passed over, and the other kinds still load.
        const Kind kind = HXIPolicy::convertFromValuePayload(kindIt.key());
        if (kind == Kind::Invalid)
            continue;
        // Keyed by fileset id as saveState writes it; a list or a single record is read too.
        QVariantList maps;
        const QVariant value = kindIt.value();
        if (value.typeId() == QMetaType::QVariantList) {
            maps = value.toList();
        } else {
            // The fileset_id entry tells the two map shapes apart: a map holding it is one record
            // itself, while {"7": {...}, "9": {...}} gives two records.
            const QVariantMap map = value.toMap();
            if (map.contains(QStringLiteral("fileset_id")))
                maps.append(map);
            else
                for (const QVariant& record : map)
                    maps.append(record);
        }
        for (const QVariant& map : maps) {
            const HXIPolicy record = HXIPolicy::fromVariant(map.toMap());
            // The id is taken from the record, not from the key it was saved under, since a list
            // or a single record has no such key.
            const quint32 filesetId = quint32(record.getFileset_id());
            // Only records of payloads still in force come back; they keep their times.
            if (kind == Kind::BlockerScript) {
                // newPolicy makes no record of this kind to match against, so the held payload
                // decides: it needs a script and the same fileset id.
                if (m_blockerScript.script().isEmpty() || filesetId != m_blockerScript.fsId())
                    continue;
            } else {
                // Looked up with find because operator[] would add an empty map for a kind that is
                // not in force.
                const auto it = m_states.find(kind);
                if (it == m_states.end() || it->second.find(filesetId) == it->second.end())
                    continue;
            }
            m_states[kind][filesetId] = record;
        }
    }
}

JsonObjectList<HXIPolicy> PolicyManager::policyInfo() const
{
    JsonObjectList<HXIPolicy> list;
    for (const auto& [kind, records] : m_states)
        for (const auto& [filesetId, record] : records)
            list.push_back(record);
    return list;
}

void PolicyManager::updateSoftwareUpdatePolicies(const SoftwareUpdatePayload& payload)
{
    const quint32 filesetId = payload.fsId();
    // Looked up before the assignment below, which would make every fileset seem known. The map
    // starts empty in a new manager, so filesets of the stored policy count as new at start-up and
    // cause a save; the constructor therefore reads the old states first.
    const bool known = m_softwareUpdates.find(filesetId) != m_softwareUpdates.end();
    SoftwareUpdatePayload held;
    held.fields() = payload.fields();
    m_softwareUpdates[filesetId] = held;
    // A known fileset has its fields refreshed without a save or signal, as its state record does
    // not change.
    if (known)
        return;
    saveState();
    Q_EMIT policyChanged();
}

// Forgets the payloads only; their state records stay until removePolicy is called for the kind.
void PolicyManager::removeSoftwareUpdatePolicy()
{
    m_softwareUpdates.clear();
}
