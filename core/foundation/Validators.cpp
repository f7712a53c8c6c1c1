#include "core/foundation/Validators.h"

#include "core/foundation/Logger.h"
#include "core/foundation/PlatformTools.h"

#include <QRegularExpression>

#include <sys/resource.h>

namespace {

constexpr rlim_t kOpenFiles = 12288;

// The whole text must match: a bare "$" would also accept a trailing newline.

const QRegularExpression& macAddressExpression()
{
    static const QRegularExpression expression(
        QRegularExpression::anchoredPattern(QStringLiteral("^([a-fA-F0-9]{2}:){5}[a-fA-F0-9]{2}$")));
    return expression;
}

const QRegularExpression& serialNumberExpression()
{
    static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral("^[A-Z0-9]+$")));
    return expression;
}

const QString& compressorUnsafeCharacters()
{
    static const QString characters = QStringLiteral(":*?\"<>|");
    return characters;
}

} // namespace

bool isHtml(const QString& text)
{
    return text.contains(QLatin1String("/>")) || text.contains(QLatin1String("</"));
}

bool validateMacAddress(const QString& text)
{
    return text.isEmpty() || macAddressExpression().match(text).hasMatch();
}

bool validateSerialNumber(const QString& text)
{
    return text.isEmpty() || serialNumberExpression().match(text).hasMatch();
}

bool serialOrMacMatchesPlatform(const QString& text, unsigned char platform)
{
    return PlatformTools::isPlatformMac(platform) ? validateSerialNumber(text) : validateMacAddress(text);
}

QString cleanPathForCompressor(const QString& path)
{
    QString cleaned = path;
    for (QChar& c : cleaned) {
        if (compressorUnsafeCharacters().contains(c))
            c = QLatin1Char('_');
    }
    return cleaned;
}

uint64_t setLimits()
{
    rlimit limits{};
    getrlimit(RLIMIT_NOFILE, &limits);
    if (limits.rlim_cur != RLIM_INFINITY && limits.rlim_cur < kOpenFiles) {
        limits.rlim_cur = kOpenFiles;
        if (limits.rlim_max != RLIM_INFINITY && limits.rlim_max <= kOpenFiles)
            limits.rlim_max = kOpenFiles;
        // Raising the hard limit needs root rights; without them nothing changes.
        setrlimit(RLIMIT_NOFILE, &limits);
        getrlimit(RLIMIT_NOFILE, &limits);
        LOG_INFO("new max open files cur: %1", static_cast<unsigned long long>(limits.rlim_cur));
        LOG_DEBUG("new max open files max: %1", static_cast<unsigned long long>(limits.rlim_max));
    }
    return static_cast<uint64_t>(limits.rlim_cur);
}
