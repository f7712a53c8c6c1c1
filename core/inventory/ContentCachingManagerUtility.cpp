#include "core/inventory/ContentCachingManagerUtility.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessExecutor.h"
#include "core/foundation/Utilities.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace HX {
namespace {

// By absolute path: a program found through the search path could be anyone's.
const QString kTool = QStringLiteral("/usr/bin/AssetCacheManagerUtil");

// Runs through HX::Utilities, so the executor a test installs there is used.
class InstalledExecutor final : public ProcessExecutorInterface {
public:
    bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                        QByteArray& output) const override
    {
        return Utilities::readProcessOutput(program, arguments, timeoutMs, output);
    }
    bool executeProcess(const QString& program, const QList<QString>& arguments, int timeoutMs,
                        const QByteArray& input, QByteArray& output) const override
    {
        return Utilities::readProcessOutput(program, arguments, timeoutMs, input, output);
    }
};

} // namespace

ContentCachingManagerUtility::ContentCachingManagerUtility(const ProcessExecutorInterface& executor)
    : m_executor(executor)
{
}

QString ContentCachingManagerUtility::utilityCommand(const QList<QString>& arguments, bool* ok, const QString& input,
                                                     int timeoutMs, bool emptyOnFailure) const
{
    QByteArray output;
    const bool finished = m_executor.executeProcess(kTool, arguments, timeoutMs, input.toUtf8(), output);
    if (ok != nullptr)
        *ok = finished;
    if (!finished) {
        LOG_FATAL("[%1] Failed to read output from AssetCacheManagerUtil with params: %2", "utilityCommand", arguments);
        if (emptyOnFailure)
            return QString();
    }
    return QString::fromUtf8(output);
}

bool ContentCachingManagerUtility::isActivated(bool* ok) const
{
    bool worked = false;
    const QString output = utilityCommand({QStringLiteral("-j"), QStringLiteral("isActivated")}, &worked, QString(),
                                          30000, true);
    if (ok != nullptr)
        *ok = worked;
    if (!worked)
        return false;
    const QJsonObject answer = QJsonDocument::fromJson(output.toUtf8()).object();
    if (answer.value(QLatin1String("name")).toString() != QLatin1String("isActivated"))
        return false;
    return answer.value(QLatin1String("result")).toBool(false);
}

bool ContentCachingHelpers::isContentCachingActivated()
{
    static const InstalledExecutor executor;
    bool ok = false;
    const bool activated = ContentCachingManagerUtility(executor).isActivated(&ok);
    return activated && ok;
}

} // namespace HX
