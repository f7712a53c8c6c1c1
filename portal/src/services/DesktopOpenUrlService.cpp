#include "portal/src/services/DesktopOpenUrlService.h"

#include <QDesktopServices>

DesktopOpenUrlService::DesktopOpenUrlService()
    : m_facility([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

void DesktopOpenUrlService::openUrl(const QString& url, Completion<NoValue> done)
{
    completeWith<NoValue>(done, [&] {
        const QUrl parsed(url, QUrl::StrictMode);
        if (url.isEmpty() || !parsed.isValid() || parsed.scheme().isEmpty())
            throw InvalidUrlException(QStringLiteral("Invalid URL: ") + url);
        if (!m_facility(parsed))
            throw CannotOpenUrlException(QStringLiteral("Cannot open URL: ") + url);
        return NoValue{};
    });
}
