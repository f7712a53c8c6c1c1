#pragma once
// The device policy in force: stores the last policy from the server ("policy.data") so that
// it survives a restart, applies the payloads the client acts on itself (blocker script, portal
// branding, software update, privacy justification) and keeps one state record per applied
// payload, saved to "policy.state" and reported to the server as the device's policies.
// Files live in the fixed folder "/private/var/Halvex" (below the system root), which the
// manager does not create. Main thread only; no lock.

#include "core/services/Policy.h"
#include "core/services/PolicyPayloads.h"

#include "core/foundation/PListDocument.h"

#include "model/HXIPolicy.h"
#include "model/JsonObjectList.h"

#include <QDateTime>
#include <QObject>

#include <map>
#include <optional>

class PolicyManager : public QObject {
    Q_OBJECT
public:
    using Kind = HXIPolicy::EPayload;

    // Loads the stored policy and applies it, then takes back the stored state records of it.
    explicit PolicyManager(QObject* parent = nullptr);

    // Stores and applies a policy; the policy is read, not consumed.
    void newPolicy(const Policy& policy);
    // Drops every record of one kind; saves and signals only when there were some.
    void removePolicy(Kind kind);
    void saveState();
    // Copies of all records, by kind and then by fileset id.
    JsonObjectList<HXIPolicy> policyInfo() const;
    void updateSoftwareUpdatePolicies(const SoftwareUpdatePayload& payload);
    void removeSoftwareUpdatePolicy();

    // True when the blocker script says the client is blocked (a non-zero exit). The result is
    // cached for five minutes unless forced. Blocks for up to about 30 s while the script runs.
    bool executeBlockerScript(bool force);
    void updateBlockerScriptRestriction(Kind kind, bool active, quint32 filesetId);
    void clearBlockerScriptCache();

    // Writes the portal's branding settings from the payload; null removes the settings file.
    void applyKioskPolicy(const KioskPayload* payload);

    // "/private/var/Halvex" below the system root, and the two files in it.
    static QString policyFolder();
    static QString policyDataPath();
    static QString policyStatePath();
    // "HXCLD_KIOSK_SETTINGS_PATH" when set and not empty, else the runner bundle's one.
    static QString kioskSettingsPath();

    const BlockerScriptPayload& blockerScriptPayload() const { return m_blockerScript; }
    const std::map<quint32, SoftwareUpdatePayload>& softwareUpdatePayloads() const { return m_softwareUpdates; }

Q_SIGNALS:
    void policyChanged();
    // After each blocker-script run that returned an exit code; a test hook.
    void qa_blocker_script_run();

private:
    void keepConfigurationRecord(Kind kind, quint32 filesetId, bool active, bool dropOtherFilesets);
    static std::optional<PListDocument> readStoredStates();
    void restoreStates(const PListDocument& stored);

    BlockerScriptPayload m_blockerScript;
    std::map<Kind, std::map<quint32, HXIPolicy>> m_states;
    std::map<quint32, SoftwareUpdatePayload> m_softwareUpdates;
    QDateTime m_lastBlockerEvaluation;
    bool m_lastBlockerResult = false;
};
