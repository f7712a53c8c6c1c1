#include "core/platform/PackageReceipts.h"

#include "core/foundation/ProcessLauncher.h"
#include "core/foundation/SystemRoot.h"
#include "core/platform/LinuxDpkg.h"

#include <QDir>
#include <QStringList>

#include <unistd.h>

namespace HX {

QString dpkgAdminDirectory()
{
    return systemPath(QStringLiteral("/var/lib/dpkg"));
}

QStringList dpkgQueryRootOptions()
{
    if (QDir::cleanPath(systemRoot()) == QLatin1String("/"))
        return {};
    return {QStringLiteral("--admindir=") + dpkgAdminDirectory()};
}

QStringList dpkgRootOptions()
{
    const QString root = QDir::cleanPath(systemRoot());
    if (root == QLatin1String("/"))
        return {};
    QStringList options{QStringLiteral("--admindir=") + dpkgAdminDirectory(), QStringLiteral("--instdir=") + root,
                        QStringLiteral("--log=") + systemPath(QStringLiteral("/var/log/dpkg.log")),
                        QStringLiteral("--force-script-chrootless")};
    if (::geteuid() != 0)
        options << QStringLiteral("--force-not-root");
    return options;
}

namespace {

// A package counts as installed once dpkg has unpacked and configured it; trigger states come
// after configuration.
bool installedState(const QString& state)
{
    return state == QLatin1String("installed") || state == QLatin1String("triggers-pending")
        || state == QLatin1String("triggers-awaited");
}

class DpkgReceipts final : public PackageReceipts {
public:
    std::optional<QString> installedVersion(const QString& identifier) override
    {
        // A name dpkg-query would read as an option or a pattern names no one package.
        // dpkg-query reads "*", "?" and "[" as a pattern.
        if (identifier.isEmpty() || identifier.startsWith(QLatin1Char('-'))
            || identifier.contains(QLatin1Char('*')) || identifier.contains(QLatin1Char('?'))
            || identifier.contains(QLatin1Char('[')))
            return std::nullopt;
        QStringList arguments = dpkgQueryRootOptions();
        arguments << QStringLiteral("--show") << QStringLiteral("--showformat=${db:Status-Status}\\t${Version}\\n")
                  << QStringLiteral("--") << identifier;
        const ProcessResult result
            = runProcess(ProcessRequest::command(QStringLiteral("/usr/bin/dpkg-query"), arguments, 30000));
        if (!result.finished() || result.exitCode != 0)
            return std::nullopt;
        for (const QString& line : QString::fromUtf8(result.standardOutput).split(QLatin1Char('\n'))) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab > 0 && installedState(line.left(tab)))
                return line.mid(tab + 1);
        }
        return std::nullopt;
    }
    VersionOrder versionOrder() const override { return VersionOrder::Debian; }
};

} // namespace

PackageReceipts& nativePackageReceipts()
{
    static DpkgReceipts receipts;
    return receipts;
}

} // namespace HX
