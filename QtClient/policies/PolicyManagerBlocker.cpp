// The blocker script: an exit code other than 0 holds the client back; cached five minutes.
#include "QtClient/policies/PolicyManager.h"

#include "QtClient/fileset/FilesetContainer.h"
#include "QtClient/fileset/ScriptException.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

// Nothing here uses this object again; constructing it during static initialisation is what ties
// the payload type to its bundle id.
static PolicyPayloadFactoryRegister<BlockerScriptPayload> s__BlockerScriptPayload__blockerRegistrar(
    BlockerScriptPayload::_bundleId());
static PolicyPayloadFactoryRegister<SoftwareUpdatePayload> s__SoftwareUpdatePayload__blockerRegistrar(
    SoftwareUpdatePayload::_bundleId());

namespace {

const qint64 kCacheMs = 300000;

QDateTime now()
{
    return QDateTime::fromMSecsSinceEpoch(currentTimeMs());
}

// The comparison is exact and case-sensitive: "sh" passes, while "SH", ".sh" and an empty
// extension do not.
bool acceptedExtension(const QString& extension)
{
    static const QStringList accepted{QStringLiteral("sh"), QStringLiteral("py"), QStringLiteral("pl")};
    return accepted.contains(extension);
}

} // namespace

// Returns true when the client has to be held back. Within five minutes of the last evaluation the
// stored answer comes back and nothing runs; force skips that test. Past the cache test every
// outcome is stored, so a missing script or a failed run is also remembered as not blocked.
bool PolicyManager::executeBlockerScript(bool force)
{
    // Taken before the script runs, so its run time counts toward the five minutes: a run begun at
    // 12:00:00 that takes 20 seconds is cached until 12:05:00.
    const QDateTime evaluation = now();
    if (!force && m_lastBlockerEvaluation.isValid()) {
        const qint64 elapsed = m_lastBlockerEvaluation.msecsTo(evaluation);
        // A clock set back keeps the cached result until it is again five minutes past.
        if (elapsed < kCacheMs)
            return m_lastBlockerResult;
    }

    const QString script = m_blockerScript.script();
    const QString extension = m_blockerScript.scriptExtension();
    bool blocked = false;
    if (!script.isEmpty() && acceptedExtension(extension)) {
        gpb_client::FileToExecute options;
        options.set_id(1);
        options.set_wait(true);
        options.set_wait_seconds(30);
        for (const QString& argument : m_blockerScript.arguments())
            options.add_arguments(argument.toStdString());
        const QMap<QString, QString> environment = m_blockerScript.environment();
        for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
            gpb_client::EnvironmentVariable* variable = options.add_env_variables();
            variable->set_name(it.key().toStdString());
            variable->set_value(it.value().toStdString());
        }
        // The extension has passed the accepted list by now, so the file name ends in one of those
        // three.
        const QString path = QStringLiteral("%1/blocker_script.%2").arg(policyFolder(), extension);
        const QByteArray source = script.toUtf8();
        try {
            // source is a named local because constData points into it for the whole call; its
            // size counts UTF-8 bytes, not characters.
            const int code = HX::FilesetContainer::executeScriptFromTemp(path, 1, options, source.constData(),
                                                                         source.size(), PListDocument());
            LOG_TRACE("Blocker script run, exit code = %1", code);
            blocked = code != 0;
            updateBlockerScriptRestriction(Kind::BlockerScript, blocked, m_blockerScript.fsId());
            Q_EMIT qa_blocker_script_run();
        } catch (const HX::ScriptException& failure) {
            LOG_FATAL("PolicyManager::executeBlockerScript: Failed to run blocker script: %1", failure.message());
            blocked = false;
        }
    } else {
        // Without a runnable script no restriction may stay from an earlier one. The messages
        // below are for a payload that is present but unusable; having no payload at all is normal
        // and stays silent.
        removePolicy(Kind::BlockerScript);
        if (!m_blockerScript.fields().isEmpty()) {
            if (script.isEmpty())
                LOG_FATAL("PolicyManager::executeBlockerScript: Provided script is empty");
            if (!acceptedExtension(extension))
                LOG_FATAL("PolicyManager::executeBlockerScript: Provided script is incompatible, extension: %1",
                          extension);
        }
    }
    m_lastBlockerResult = blocked;
    m_lastBlockerEvaluation = evaluation;
    return blocked;
}

// Keeps at most one record for the kind. The same fileset with the same state changes nothing, so
// last_update tells when the state last changed, not when the script last ran, and repeated equal
// results neither save nor signal.
void PolicyManager::updateBlockerScriptRestriction(Kind kind, bool active, quint32 filesetId)
{
    std::map<quint32, HXIPolicy>& records = m_states[kind];
    const auto it = records.find(filesetId);
    if (it != records.end() && it->second.getIs_active() == active)
        return;
    // The payload moved to another fileset: its record replaces the earlier one, whole.
    HXIPolicy record;
    record.setPayload(kind);
    record.setIs_active(active);
    record.setFileset_id(filesetId);
    record.setLast_update(now());
    records.clear();
    records.emplace(filesetId, record);
    saveState();
    Q_EMIT policyChanged();
}

// An invalid time fails the isValid test in executeBlockerScript, so its next call evaluates
// afresh even without force.
void PolicyManager::clearBlockerScriptCache()
{
    m_lastBlockerEvaluation = QDateTime();
}
