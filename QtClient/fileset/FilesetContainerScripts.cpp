#include "QtClient/fileset/FilesetContainer.h"

#include "QtClient/fileset/RevisionOwner.h"
#include "QtClient/kiosk/KioskServer.h"
#include "QtClient/kiosk/KioskServerController.h"
#include "QtClient/status/StatusTexts.h"
#include "QtClient/fileset/ScriptException.h"
#include "QtClient/status/StatusServer.h"

#include "core/foundation/FilesetPropertyTools.h"
#include "core/foundation/SystemRoot.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"
#include "core/foundation/TreeRemoval.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace HX {

namespace {

quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8)
        | quint32(quint8(code[3]));
}

void showPhaseStatus(const QString& text)
{
    StatusServer::instance()->setStatusText(text);
    if (RevisionOwner* catalog = RevisionOwner::installed(); catalog != nullptr && catalog->kioskServer() != nullptr)
        catalog->kioskServer()->controller()->setCurrentStatusText(text);
}

void keepScriptStatus(uint revisionId, const gpb_client::FilesetScriptStatus& record)
{
    if (RevisionOwner* catalog = RevisionOwner::installed())
        catalog->setScriptStatus(revisionId, record);
}

QString phaseName(ActivationState state) { return FilesetPropertyTools::activationStateName(state); }

} // namespace

int FilesetContainer::executeScriptFromTemp(const QString& path, uint filesetId, const gpb_client::FileToExecute& options,
                                            const char* data, qint64 size, const PListDocument& properties,
                                            QByteArray* output, QByteArray* errorOutput)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        throw ScriptException(kFSScriptExecutionFailure, QStringLiteral("Could not create the path \"%1\".").arg(folder));
    // The path is the server's choice: the script goes into a fresh private folder there, so
    // nothing already at the path is overwritten and no one can swap the file before it runs.
    QByteArray pattern = QDir(folder).filePath(QStringLiteral(".script-XXXXXX")).toLocal8Bit();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw ScriptException(kFSScriptExecutionFailure,
                              QStringLiteral("Failed to open requirements script %1 for writing.").arg(path));
    const QString privateFolder = QString::fromLocal8Bit(pattern);
    const QString script = QDir(privateFolder).filePath(target.fileName());
    QString error;
    if (!SafeFile::write(script, QByteArray(data, qsizetype(size)), 0755, &error)) {
        removeTreeNoFollow(privateFolder);
        LOG_DEBUG("[%1] %2: %3", "executeScriptFromTemp", script, error);
        throw ScriptException(kFSScriptExecutionFailure, QStringLiteral("Failed to write script %1.").arg(path));
    }

    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    accessRecord access;
    access.mode = 0755;
    File file(filesetId, options.id(), File::kRootFolderID, target.fileName(), fourCharCode("TEXT"),
              fourCharCode("ttxt"), now, now, size, 0, 0, 0, 0, access, File::kExecutableFlag, QByteArray());
    file.targetPath = script;
    file.win64Ready = isWin64BitReady(properties);

    int code = 0;
    try {
        code = file.executeScript(options, output, errorOutput);
    } catch (...) {
        removeTreeNoFollow(privateFolder);
        throw;
    }
    LOG_DEBUG("[%1] script %2 of fileset %3 ended: %4", "executeScriptFromTemp", path, filesetId, code);
    // A detached run still needs its file; its private folder stays.
    if (options.wait())
        removeTreeNoFollow(privateFolder);
    return code;
}

int FilesetContainer::executeAllFilesetExecutables(ActivationState state)
{
    LOG_DEBUG("Running all executables in %1, state=%2", getNameOrIdOrBoth(true), phaseName(state));
    if (!containerProcessed && processFilesetContainer() != 0 && state == kActivationStateActivation)
        return -1;
    if ((state == kActivationStatePreUninstallation || state == kActivationStatePostUninstallation)
        && isAutoPkgFileset() && !uninstallWhenMadePassiveAutopkg())
        return 0;
    const bool perPhase = FilesetPropertyTools::containsActivationStates(filesetProperties);
    if (!perPhase && state != kActivationStateActivation)
        return 0;

    gpb_client::FileToExecuteArray entries;
    FilesetPropertyTools::parseExecuteFileData(filesetProperties, entries, state);
    StatusServer* statusServer = StatusServer::instance();
    statusServer->setProgressMaximum(entries.filestoexecute_size());
    statusServer->setCurrentProgressValue(0);
    // A phase without scripts is no step the user should see.
    if (entries.filestoexecute_size() > 0) {
        showPhaseStatus(perPhase ? QCoreApplication::translate("HX::FilesetContainer", "Executing %1...").arg(phaseName(state)) : QCoreApplication::translate("HX::FilesetContainer", "Executing Files..."));
        setGuiProgress(0);
    }

    bool failed = false;
    bool stopped = false;
    // Noted before the first script starts: a daemon killed meanwhile knows at its next start
    // that the phase did not end.
    if (entries.filestoexecute_size() > 0)
        noteScriptPhaseStarted(state);
    for (int index = 0; index < entries.filestoexecute_size(); ++index) {
        statusServer->setCurrentProgressValue(index);
        const gpb_client::FileToExecute& entry = entries.filestoexecute(index);
        const auto found = files.find(entry.id());
        if (found == files.end() || found->second.isNull())
            continue;
        File& file = *found->second;
        gpb_client::FileToExecute options;
        FilesetPropertyTools::getExecuteDataForFile(file.fileID, filesetProperties, options, state);
        if (state == kActivationStatePostUninstallation) {
            // The files are about to go: this script has to finish first.
            options.set_wait(true);
            options.set_wait_minutes(0);
        }
        gpb_client::FilesetScriptStatus record;
        record.set_file_id(file.fileID);
        record.set_script_path(file.targetPath.toStdString());
        record.set_activation_state(state);
        record.set_execution_date(QDateTime::currentSecsSinceEpoch());
        file.win64Ready = isWin64BitReady(filesetProperties);
        const int code = file.executeScript(options);
        if (code == kScriptStopped) {
            // The daemon is stopping: the script has no result yet, and neither do the ones
            // after it; the phase runs again at the next start.
            stopped = true;
            break;
        }
        record.set_exit_code(code);
        keepScriptStatus(revisionId, record);
        if (code != 0)
            failed = true;
    }

    statusServer->setCurrentProgressValue(0);
    statusServer->setProgressMaximum(0);
    statusServer->setStatusText(StatusTexts::running());
    if (perPhase)
        LOG_DEBUG("Done executing all %1 of %2...", phaseName(state), getNameOrIdOrBoth(true));
    else
        LOG_DEBUG("Done executing all executable files of %1...", getNameOrIdOrBoth(true));
    // A stopped phase stays noted: it runs again at the next start.
    if (!stopped)
        forgetScriptPhaseRun(state);
    return stopped ? kScriptStopped : failed ? -1 : 0;
}

QString FilesetContainer::scriptPhaseMarkerPath(ActivationState state) const
{
    return containerPath() + QStringLiteral(".phase%1-running").arg(int(state));
}

void FilesetContainer::noteScriptPhaseStarted(ActivationState state)
{
    // The status the revision has as the phase begins: the one a resumed run ends with.
    QString error;
    if (!SafeFile::write(scriptPhaseMarkerPath(state), QByteArray::number(int(status)), 0600, &error))
        LOG_WARN("[%1] %2 of %3: %4", "noteScriptPhaseStarted", phaseName(state), getNameOrIdOrBoth(true), error);
}

std::optional<FilesetStatusValue> FilesetContainer::scriptPhaseThatDidNotEnd(ActivationState state) const
{
    QFile marker(scriptPhaseMarkerPath(state));
    if (!marker.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int noted = marker.read(32).trimmed().toInt(&ok);
    return ok ? FilesetStatusValue(noted) : status;
}

void FilesetContainer::forgetScriptPhaseRun(ActivationState state)
{
    const QString path = scriptPhaseMarkerPath(state);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        LOG_WARN("[%1] Could not remove %2", "forgetScriptPhaseRun", path);
}

int FilesetContainer::executeEmbeddedScripts(ActivationState state)
{
    StatusServer::instance()->setCurrentProgressValue(0);
    if (!containerProcessed)
        processFilesetContainer();
    // A phase without scripts is no step the user should see.
    gpb_client::FileToExecuteArray entries;
    if (FilesetPropertyTools::getExecuteFilesForActivationState(state, filesetProperties, entries)
        && entries.filestoexecute_size() > 0) {
        showPhaseStatus(QCoreApplication::translate("HX::FilesetContainer", "Executing %1...").arg(phaseName(state)));
        setGuiProgress(0);
    }
    const int result = executeEmbeddedScripts(revisionId, filesetProperties, state);
    StatusServer::instance()->setStatusText(StatusTexts::running());
    return result;
}

int FilesetContainer::executeEmbeddedScripts(uint revisionId, const PListDocument& properties, ActivationState state)
{
    if (state != kActivationStateRequirements && state != kActivationStatePreflight)
        return kFSError;
    LOG_DEBUG("Executing %1...", phaseName(state));
    gpb_client::FileToExecuteArray entries;
    if (!FilesetPropertyTools::getExecuteFilesForActivationState(state, properties, entries)) {
        LOG_DEBUG("No %1 found in the fileset properties", phaseName(state));
        return 0;
    }
    FilesetPropertyTools::EmbeddedScriptMap scripts;
    if (!FilesetPropertyTools::getEmbeddedScripts(properties, scripts)) {
        LOG_FATAL("The contents of %1 were not found in the properties", phaseName(state));
        return kFSError;
    }
    // Embedded paths are absolute on the managed computer: below the test root when one is set,
    // else below the system root.
    QString root = _qaRootPath.isEmpty() ? systemRoot() : _qaRootPath;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);

    int result = 0;
    for (const gpb_client::FileToExecute& listed : entries.filestoexecute()) {
        gpb_client::FilesetScriptStatus record;
        record.set_file_id(listed.id());
        record.set_script_path("?");
        record.set_activation_state(state);
        record.set_execution_date(QDateTime::currentSecsSinceEpoch());
        record.set_exit_code(-1);
        try {
            const auto found = scripts.constFind(listed.id());
            if (found == scripts.cend())
                throw ScriptException(kFSScriptExecutionFailure,
                                      QStringLiteral("Could not get the contents of a %1").arg(phaseName(state)));
            const QString scriptPath = QString::fromStdString(found->path());
            record.set_script_path(found->path());
            if (!scriptPath.startsWith(QLatin1Char('/')))
                throw ScriptException(kFSScriptExecutionFailure,
                                      QStringLiteral("The path to a script is not valid: %1").arg(scriptPath));
            gpb_client::FileToExecute options = listed;
            if (!options.wait()) {
                LOG_DEBUG("Warning: The script \"%1\" does not have the wait flag enabled. Enforcing it.", scriptPath);
                options.set_wait(true);
            }
            // No wait (0 or less) becomes five minutes; a short one is kept.
            if (options.wait_minutes() <= 0)
                options.set_wait_minutes(5);
            else if (options.wait_minutes() > 15)
                options.set_wait_minutes(15);
            const std::string& contents = found->contents();
            const int code = executeScriptFromTemp(root + scriptPath, revisionId, options, contents.data(),
                                                   qint64(contents.size()), properties);
            if (code == kScriptStopped) {
                // The daemon is stopping: the script has no result, the phase runs again at the
                // next start, and no record says otherwise.
                LOG_INFO("[%1] %2 was stopped by the shutdown; the %3 run again at the next start",
                         "executeEmbeddedScripts", scriptPath, phaseName(state));
                return kFSClientAboutToClose;
            }
            record.set_exit_code(code);
            if (code == kFSRequirementsNotMetWillNotRetry)
                throw ScriptException(kFSRequirementsNotMetWillNotRetry,
                                      QStringLiteral("Script %1 returned exit code %2. Requirements failed, will stop "
                                                     "trying to install the fileset.")
                                          .arg(scriptPath)
                                          .arg(code));
            if (code != 0 && code != kFSSkipped)
                throw ScriptException(kFSScriptExecutionFailure,
                                      QStringLiteral("Script %1 returned exit code %2").arg(scriptPath).arg(code));
            if (code == kFSSkipped) {
                LOG_DEBUG("Script %1 returned exit code %2. The fileset will not be installed.", scriptPath, code);
                result = kFSSkipped;
            }
            keepScriptStatus(revisionId, record);
        } catch (const ScriptException& failure) {
            LOG_FATAL("%1", failure.message());
            keepScriptStatus(revisionId, record);
            return failure.status;
        }
    }
    LOG_DEBUG("Done executing %1.", phaseName(state));
    return result;
}

bool FilesetContainer::shouldExecuteFileID(uint fileId)
{
    if (!containerProcessed)
        processFilesetContainer();
    return FilesetPropertyTools::parseExecuteFileData(filesetProperties).contains(fileId);
}

} // namespace HX
