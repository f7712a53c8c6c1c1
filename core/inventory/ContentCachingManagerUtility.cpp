#include "core/inventory/ContentCachingManagerUtility.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessLauncher.h"
#include "core/platform/SystemTools.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace HX {

ContentCachingManagerUtility::ContentCachingManagerUtility(ProcessLauncher& launcher)
    : m_launcher(launcher)
{
}

QString ContentCachingManagerUtility::utilityCommand(const QList<QString>& arguments, bool* ok, const QString& input,
                                                     int timeoutMs, bool emptyOnFailure) const
{
    // Without content caching the query fails quietly; the platform said so once, at start.
    if (!systemTools().available(SystemTool::ContentCaching)) {
        if (ok != nullptr)
            *ok = false;
        return QString();
    }
    ProcessRequest request = ProcessRequest::command(macToolProgram(SystemTool::ContentCaching), arguments, timeoutMs);
    if (!input.isEmpty())
        request.standardInput = input.toUtf8();
    const ProcessResult result = m_launcher.run(request);
    const QByteArray& output = result.standardOutput;
    const bool finished = result.ended();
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
    bool ok = false;
    const bool activated = ContentCachingManagerUtility(ProcessLauncher::instance()).isActivated(&ok);
    return activated && ok;
}

} // namespace HX
