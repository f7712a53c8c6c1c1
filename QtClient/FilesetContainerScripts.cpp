#include "QtClient/FilesetContainer.h"

#include "QtClient/ScriptException.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SafeFile.h"

#include "halvex/hx_gpb/HXClientMessages.pb.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace HX {

int FilesetContainer::executeScriptFromTemp(const QString& path, uint filesetId, const gpb_client::FileToExecute& options,
                                            const char* data, qint64 size, const PListDocument&,
                                            QByteArray* output, QByteArray* errorOutput)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        throw ScriptException(22, QStringLiteral("Cannot create the folder of script %1").arg(path));
    QByteArray pattern = QDir(folder).filePath(QStringLiteral(".script-XXXXXX")).toLocal8Bit();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw ScriptException(22, QStringLiteral("Cannot create a private folder for script %1").arg(path));
    const QString privateFolder = QString::fromLocal8Bit(pattern);
    const QString script = QDir(privateFolder).filePath(target.fileName());
    QString error;
    if (!SafeFile::write(script, QByteArray(data, qsizetype(size)), 0755, &error)) {
        QDir(privateFolder).removeRecursively();
        throw ScriptException(22, QStringLiteral("Cannot write script %1: %2").arg(path, error));
    }

    ProcessRequest request = ProcessRequest::command(script);
    for (const std::string& argument : options.arguments())
        request.arguments.append(QString::fromStdString(argument));
    for (const gpb_client::EnvironmentVariable& variable : options.env_variables())
        request.environment.insert(QString::fromStdString(variable.name()), QString::fromStdString(variable.value()));
    if (options.has_wait_seconds() && options.wait_seconds() > 0)
        request.timeoutMs = int(qMin<quint64>(options.wait_seconds() * 1000ULL, INT32_MAX));
    else if (options.wait_minutes() > 0)
        request.timeoutMs = int(qMin<qint64>(qint64(options.wait_minutes()) * 60000, INT32_MAX));
    // Not waited for: the script must find its file, so it stays with its private folder.
    request.detached = !options.wait();

    const ProcessResult result = runProcess(request);
    LOG_DEBUG("[%1] script %2 of fileset %3 ended: %4", "executeScriptFromTemp", path, filesetId, result.errorText);
    if (output != nullptr)
        output->append(result.standardOutput);
    if (errorOutput != nullptr)
        errorOutput->append(result.standardError);
    if (!request.detached)
        QDir(privateFolder).removeRecursively();

    switch (result.outcome) {
    case ProcessResult::Outcome::Exited:
        return result.exitCode;
    case ProcessResult::Outcome::Started:
        return 0;
    case ProcessResult::Outcome::TimedOut:
        return kScriptTimedOut;
    case ProcessResult::Outcome::Signalled:
        return kScriptCrashed;
    case ProcessResult::Outcome::FailedToStart:
    case ProcessResult::Outcome::Refused:
        break;
    }
    return kScriptFailedToStart;
}

} // namespace HX
