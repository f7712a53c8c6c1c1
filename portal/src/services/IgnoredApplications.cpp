#include "portal/src/services/IgnoredApplications.h"

#include <QFile>
#include <QRegularExpression>

namespace IgnoredApplications {

QStringList readIgnoredApplications(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed sequences become replacement characters.
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    bool inGeneral = true;   // lines before the first header count as the general section
    for (QString line : text.split(lineBreak)) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGeneral = line.toLower() == QLatin1String("[general]");
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (!inGeneral || equals < 0)
            continue;
        if (line.left(equals).trimmed().toLower() == QLatin1String("ignoredapplications"))
            return _splitList(line.mid(equals + 1));
    }
    return {};
}

QStringList _splitList(const QString& value)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (const QChar c : value) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            items.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    items.append(current);
    QStringList out;
    for (const QString& item : std::as_const(items)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

} // namespace IgnoredApplications
