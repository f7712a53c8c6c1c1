#include "portal-runner/platform/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>

namespace Kiosk {
namespace {

// The value escapes of the entry format (\s \n \t \r \\).
QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        default: out.append(next); break;
        }
    }
    return out;
}

QString canonicalProgram(const QString& program)
{
    if (program.isEmpty())
        return QString();
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QStringList splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word.append(exec.at(++i));
            } else {
                word.append(c);
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%')) {
                word.append(code);
                inWord = true;
            }
            // Every other field code stands for files, links or the entry itself: dropped.
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id, const QString& locale)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    QString name, nameForLanguage, nameForLocale, type, exec;
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    bool inMainGroup = false;
    bool hidden = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            name = value;
        else if (!locale.isEmpty() && key == QStringLiteral("Name[%1]").arg(locale))
            nameForLocale = value;
        else if (!language.isEmpty() && key == QStringLiteral("Name[%1]").arg(language))
            nameForLanguage = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("NoDisplay"))
            entry.noDisplay = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    if (type != QLatin1String("Application") || hidden)
        return std::nullopt;
    entry.name = !nameForLocale.isEmpty() ? nameForLocale : !nameForLanguage.isEmpty() ? nameForLanguage : name;
    entry.exec = splitExec(exec);
    return entry;
}

QStringList DesktopEntries::applicationFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders.append(home + QStringLiteral("/applications"));
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    const auto parts = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& dir : parts)
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

DesktopEntries DesktopEntries::load()
{
    DesktopEntries entries;
    const QString locale = QLocale::system().name();
    const auto folders = applicationFolders();
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths.append(it.next());
        paths.sort();
        for (const QString& path : paths) {
            QString id = QDir(folder).relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (entries.m_byId.contains(id))
                continue;
            auto entry = readDesktopEntry(path, id, locale);
            if (!entry)
                continue;
            const int index = int(entries.m_entries.size());
            entries.m_byId.insert(id, index);
            if (!entry->exec.isEmpty()) {
                const QString program = canonicalProgram(entry->exec.first());
                if (!program.isEmpty())
                    entries.m_byExecutable.insert(program, index);
            }
            entries.m_entries.append(*entry);
        }
    }
    return entries;
}

const DesktopEntry* DesktopEntries::byId(const QString& id) const
{
    const auto found = m_byId.constFind(id);
    return found == m_byId.constEnd() ? nullptr : &m_entries.at(found.value());
}

const DesktopEntry* DesktopEntries::byProcess(const QString& canonicalExecutable, const QStringList& arguments) const
{
    QList<int> candidates = m_byExecutable.values(canonicalExecutable);
    std::sort(candidates.begin(), candidates.end());
    for (int index : candidates) {
        const DesktopEntry& entry = m_entries.at(index);
        bool matches = true;
        // An interpreter's entry names its script; the first such word must be among the
        // process's arguments, so that every python process is not taken for one application.
        for (qsizetype i = 1; i < entry.exec.size(); ++i) {
            if (entry.exec.at(i).startsWith(QLatin1Char('-')))
                continue;
            matches = arguments.contains(entry.exec.at(i));
            break;
        }
        if (matches)
            return &entry;
    }
    return nullptr;
}

const DesktopEntry* DesktopEntries::byPath(const QString& path) const
{
    for (const DesktopEntry& entry : m_entries) {
        if (entry.path == path)
            return &entry;
    }
    return nullptr;
}

} // namespace Kiosk
