#include "core/installers/ExecutableVersion.h"

#include <QRegularExpression>

std::optional<ExecutableVersion> parseExecutableFileVersion(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+\\.[0-9]+\\.[0-9]+)(?:\\.(\\S+))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return ExecutableVersion{match.captured(1), match.captured(2)};
}

std::optional<ExecutableVersion> readExecutableVersion(const QString&)
{
    return std::nullopt;
}
