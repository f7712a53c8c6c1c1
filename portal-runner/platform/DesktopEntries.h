#pragma once
// The installed applications of a Linux desktop: the XDG desktop entries ("*.desktop" of type
// Application) in $XDG_DATA_HOME/applications and each $XDG_DATA_DIRS/applications, the first
// entry of an id winning. An entry's id ("org.gnome.Nautilus") is its bundle identifier, its
// file its bundle location.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Kiosk {

struct DesktopEntry {
    QString id;
    QString path;
    QString name;        // localized for the system's locale when the entry has a translation
    QString icon;        // a theme icon name or an absolute path
    QStringList exec;    // the command split into words, field codes removed
    bool noDisplay = false;
};

// Parses one entry; none when it is not an application entry or is hidden (deleted).
std::optional<DesktopEntry> readDesktopEntry(const QString& path, const QString& id, const QString& locale);

// Splits an Exec value into words by the entry format's quoting and drops the field codes
// (%f, %U, …); "%%" stands for a percent sign.
QStringList splitExec(const QString& exec);

class DesktopEntries {
public:
    // Reads the folders now, for the system's locale.
    static DesktopEntries load();
    static QStringList applicationFolders();

    const DesktopEntry* byId(const QString& id) const;
    // The first entry whose program (found on PATH, links resolved) is executable and, when its
    // command names something for the program to run (a script, a file), whose words the
    // process's arguments hold; none when no entry runs it.
    const DesktopEntry* byProcess(const QString& canonicalExecutable, const QStringList& arguments) const;
    const DesktopEntry* byPath(const QString& path) const;
    const QList<DesktopEntry>& all() const { return m_entries; }

private:
    QList<DesktopEntry> m_entries;
    QHash<QString, int> m_byId;
    QMultiHash<QString, int> m_byExecutable;
};

} // namespace Kiosk
