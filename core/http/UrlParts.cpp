#include "core/http/UrlParts.h"

#include <QUrl>

namespace HX {

QString encodedUrlPart(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

bool isDotSegment(const QString& text)
{
    return text == QLatin1String(".") || text == QLatin1String("..");
}

} // namespace HX
