#include "core/platform/SystemHelpers.h"

#include "core/foundation/ProcessFlags.h"
#include "core/foundation/Utilities.h"
#include "core/platform/PlatformServices.h"

namespace HX {

QString executeShellScript(const QString& command)
{
    QByteArray output;
    if (!Utilities::readProcessOutput(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, 5000,
                                      QByteArray(), output))
        return QString();
    return QString::fromUtf8(output);
}

QString defaultsLocale()
{
    if (isUnitTesting())
        return QString();
    // On macOS the services answer with "defaults read -g AppleLocale".
    const QString locale = platformServices().localeName().trimmed();
    const qsizetype at = locale.indexOf(QLatin1Char('@'));
    return at >= 0 ? locale.left(at) : locale;
}

} // namespace HX
