#include "QtClient/fileset/File.h"

#include "QtClient/fileset/ScriptPlaceholders.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/ExecutableTrust.h"
#include "core/foundation/FileSystem.h"
#include "core/foundation/InstallPaths.h"
#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HX {

namespace {

constexpr mode_t kScriptLogMode = 0644;
constexpr unsigned kLogFolderMode = 0755;

QString& qaRootPath()
{
    static QString path;
    return path;
}

QString scriptLogName(const QString& scriptName)
{
    // Only the last component: a script's name must not place its log outside the folder.
    return QFileInfo(scriptName).fileName() + QStringLiteral(".log");
}

QString dateText() { return QDate::currentDate().toString(Qt::TextDate); }
QString timeText() { return QTime::currentTime().toString(Qt::TextDate); }

void appendLogRecord(const QString& path, const QByteArray& record)
{
    // Never through a link: a link in the log's place would have the root daemon append to
    // whatever file it names.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          kScriptLogMode);
    if (fd < 0) {
        LOG_FATAL("Error opening the log file: %1", qt_error_string(errno));
        return;
    }
    struct stat info {};
    // A log left writable by others by an earlier version is narrowed.
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)))
        ::fchmod(fd, kScriptLogMode);
    QFile log;
    if (log.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        log.write(record);
    else
        ::close(fd);
}

// A folder of the log tree, made if missing, and never writable by others: a folder others
// may write lets them put a link where the next log is appended.
bool makeLogFolder(QDir& folder, const QString& name)
{
    const QString path = folder.absoluteFilePath(name);
    if (!FileSystem::makeFolderPath(path, kLogFolderMode))
        return false;
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && info.st_uid == ::geteuid())
        ::chmod(native.constData(), kLogFolderMode);
    return folder.cd(name);
}

} // namespace

QString File::getLogFilePath(quint32 filesetId, const QString& scriptName)
{
    return PathTool::scriptLogFilePath(filesetId, scriptName);
}

QString File::getQARootPath() { return qaRootPath(); }

void File::setQARootPath(const QString& path) { qaRootPath() = path; }

QString createLogFilePath(quint32 filesetId, const QString& scriptName)
{
    QDir folder = File::getQARootPath().isEmpty() ? logRootPath() : QDir(File::getQARootPath());
    if (!makeLogFolder(folder, QStringLiteral("hxcld")))
        throw std::runtime_error(
            QStringLiteral("Could not create hxcld under %1").arg(folder.absolutePath()).toStdString());
    const QString id = QString::number(filesetId);
    if (!makeLogFolder(folder, id))
        throw std::runtime_error(
            QStringLiteral("Could not create %1 under %2").arg(id, folder.absolutePath()).toStdString());
    return folder.absoluteFilePath(scriptLogName(scriptName));
}

int File::scriptTimeoutMs(const gpb_client::FileToExecute& options)
{
    std::int64_t seconds = 86400;
    if (options.has_wait_seconds())
        seconds = options.wait_seconds();
    else if (options.wait_minutes() != 0)
        // The unit of wait_minutes is five minutes.
        seconds = std::max<std::int64_t>(std::int64_t(options.wait_minutes()) * 300, 300);
    // In 64 bits first: minutes × 300 × 1000 does not fit 32 bits. The launcher reads 0 as
    // "its default", so no time at all is its shortest wait.
    return int(std::clamp<std::int64_t>(seconds * 1000, 1, INT32_MAX));
}

namespace {

// Inventory placeholders (%name%) in arguments and values get the inventory's values; the names
// no cache answers are asked of the server first.
ProcessRequest scriptRequest(const QString& targetPath, const QFileInfo& target,
                             const gpb_client::FileToExecute& options)
{
    ProcessRequest request;
    request.program = targetPath;
    QStringList texts;
    for (const std::string& argument : options.arguments())
        texts.append(QString::fromStdString(argument));
    for (const gpb_client::EnvironmentVariable& variable : options.env_variables())
        texts.append(QString::fromStdString(variable.value()));
    noteScriptPlaceholders(texts);
    for (const std::string& argument : options.arguments())
        request.arguments.append(replaceScriptPlaceholders(QString::fromStdString(argument)));
    for (const gpb_client::EnvironmentVariable& variable : options.env_variables())
        request.environment.insert(QString::fromStdString(variable.name()),
                                   replaceScriptPlaceholders(QString::fromStdString(variable.value())));
    request.workingDirectory = target.absolutePath() + QLatin1Char('/');
    return request;
}

const QString kInteractivity = QStringLiteral("(non-interactive)");

// The environment goes with the detached run too: scripts read their settings from it.
int launchDetached(ProcessRequest request, const QString& targetPath)
{
    request.detached = true;
    const ProcessResult result = runProcess(request);
    if (result.outcome != ProcessResult::Outcome::Started) {
        LOG_FATAL("FAILED to execute (asynchronous) %1: %2 at working path: %3", kInteractivity, targetPath,
                  request.workingDirectory);
        return File::kScriptFailedToStart;
    }
    LOG_INFO("Launched (asynchronous) %1: %2 at working path: %3, PID: %4", kInteractivity, targetPath,
             request.workingDirectory, result.pid);
    return 0;
}

bool scriptStarted(const ProcessResult& result)
{
    return result.outcome == ProcessResult::Outcome::Exited || result.outcome == ProcessResult::Outcome::Signalled
        || result.outcome == ProcessResult::Outcome::TimedOut || result.outcome == ProcessResult::Outcome::Stopped;
}

// What goes into the script's log: both channels when the caller keeps neither; otherwise the
// caller's buffers take them.
QByteArray outputForLog(const ProcessResult& result, QByteArray* standardOutput, QByteArray* standardError)
{
    if (standardOutput == nullptr && standardError == nullptr)
        return result.standardOutput + result.standardError;
    if (standardError != nullptr)
        standardError->append(result.standardError);
    if (standardOutput != nullptr)
        standardOutput->append(result.standardOutput);
    return {};
}

struct RunTimes {
    QString startDate;
    QString startTime;
    QString endDate;
    QString endTime;
};

QByteArray scriptLogRecord(const RunTimes& times, const QByteArray& output, const ProcessResult& result)
{
    const QString exitText = result.outcome == ProcessResult::Outcome::TimedOut ? QStringLiteral("still running")
        : result.outcome == ProcessResult::Outcome::Stopped                     ? QStringLiteral("stopped")
                                                                                : QString::number(result.exitCode);
    QByteArray record;
    record += '\n';
    record += QStringLiteral("----------------------- HEADER - Date: (%1) - Time: (%2) -----------------------")
                  .arg(times.startDate, times.startTime)
                  .toLocal8Bit();
    record += '\n';
    record += output;
    record += '\n';
    record += QStringLiteral(
                  "----------------------- FOOTER - Date: (%1) - Time: (%2) - Exit code: (%3) -----------------------")
                  .arg(times.endDate, times.endTime, exitText)
                  .toLocal8Bit();
    record += '\n';
    return record;
}

int scriptResult(const ProcessResult& result, const QString& targetPath)
{
    switch (result.outcome) {
    case ProcessResult::Outcome::Exited:
        LOG_INFO("Executed %1 Return Code: %2", targetPath, result.exitCode);
        return result.exitCode;
    case ProcessResult::Outcome::Signalled:
        LOG_FATAL("Execution Failure: %1 Return Code %2", targetPath, result.exitCode);
        return File::kScriptCrashed;
    case ProcessResult::Outcome::TimedOut:
        // The launcher has killed its process group already.
        LOG_FATAL("The process %1 was executed but has not finished yet", targetPath);
        return File::kScriptTimedOut;
    case ProcessResult::Outcome::Stopped:
        LOG_INFO("The process %1 was stopped because the daemon is shutting down; it runs again at the next start",
                 targetPath);
        return File::kScriptStopped;
    case ProcessResult::Outcome::FailedToStart:
    case ProcessResult::Outcome::Refused:
    case ProcessResult::Outcome::Started:
        break;
    }
    LOG_FATAL("Failed to start process: %1 Error: %2", targetPath, result.errorText);
    return File::kScriptFailedToStart;
}

} // namespace

int File::executeScript(const gpb_client::FileToExecute& options, QByteArray* standardOutput,
                        QByteArray* standardError) const
{
    const QFileInfo target(targetPath);
    if (options.id() == 0 || (!target.exists() && !target.isSymLink()))
        return kScriptNotThere;
    if (!isExecutable())
        return 0;
    // Root runs nothing that another account could change before or while it starts: the file
    // is judged as it is opened, and what was opened is what starts.
    TrustedExecutable opened;
    if (const std::optional<QString> why = openTrustedExecutable(targetPath, opened)) {
        LOG_FATAL("Refusing to run the script %1: %2", targetPath, *why);
        return kScriptFailedToStart;
    }

    ProcessRequest request = scriptRequest(targetPath, target, options);
    // Where the walk ended, links resolved: its last component is the name in the opened folder.
    request.program = opened.resolvedPath();
    request.programFolderFd = opened.folder();
    if (!options.wait())
        return launchDetached(std::move(request), targetPath);

    request.timeoutMs = scriptTimeoutMs(options);
    RunTimes times{dateText(), timeText(), {}, {}};
    const ProcessResult result = runProcess(request);
    times.endDate = dateText();
    times.endTime = timeText();

    if (scriptStarted(result)) {
        const QByteArray record = scriptLogRecord(times, outputForLog(result, standardOutput, standardError), result);
        try {
            const QString logPath = createLogFilePath(revisionID, name);
            LOG_TRACE("Log file path: %1", logPath);
            appendLogRecord(logPath, record);
        } catch (const std::runtime_error& failure) {
            // The script has run: losing its record must not lose its result.
            LOG_FATAL("Error opening the log file: %1", QString::fromUtf8(failure.what()));
        }
    }
    return scriptResult(result, targetPath);
}

} // namespace HX
