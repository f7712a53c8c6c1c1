#include "support/LogFile.h"

#include "support/TestRoot.h"

#include "core/foundation/Logger.h"

#include <QFile>
#include <QRegularExpression>

namespace hxtest {

LogFile::LogFile(int threshold, const QString& name)
    : m_path(tempPath(QStringLiteral("test-log/") + name))
{
    dlog_init(m_path, threshold, false, "TEST");
    // A configuration read by the code under test (or left running by an earlier test in the
    // same process) would set the daemon's own threshold and drop the lines the test reads.
    dlog_hold_threshold_for_tests(threshold);
}

QStringList LogFile::messages() const
{
    // time|thread|level|logger|message
    static const QRegularExpression line(QStringLiteral(R"(^[^|]*\|[^|]*\|([A-Z]*)\|[^|]*\|(.*)$)"));
    QFile file(m_path);
    QStringList result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            result.append(m.captured(1) + QLatin1Char(' ') + m.captured(2));
    }
    return result;
}

QStringList LogFile::containing(const QString& text) const
{
    return messages().filter(text);
}

} // namespace hxtest
