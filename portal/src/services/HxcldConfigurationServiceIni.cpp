#include "portal/src/services/HxcldConfigurationServiceIni.h"

#include "core/foundation/SystemRoot.h"

#include <QFileInfo>
#include <QStringList>

QString HxcldConfigurationServiceIni::filePath()
{
    const QStringList candidates{HX::systemPath(QStringLiteral("/usr/local/etc/hxcld.plist")),
                                 HX::systemPath(QStringLiteral("/usr/local/etc/hxcld.conf")),
                                 HX::systemPath(QStringLiteral("/etc/xdg/Halvex/Tobrel.conf"))};
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return candidates.last();
}

void HxcldConfigurationServiceIni::loadSource()
{
    const QString text = decodeUtf8(readFileBytes(filePath()));
    m_values.clear();
    bool inGeneral = true;   // keys before the first section count
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGeneral = line == QLatin1String("[General]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !inGeneral)
            continue;
        m_values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

std::optional<QVariant> HxcldConfigurationServiceIni::readKey(const QString& key, Kind kind)
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    if (kind == Kind::Text)
        return *found;
    bool ok = false;
    const qint64 number = found->toLongLong(&ok);
    if (!ok) {
        m_log->w(wrongKindText(key, kind));
        return std::nullopt;
    }
    return number;
}
