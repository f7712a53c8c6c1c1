#pragma once
// The settings object under the daemon's configuration: a QSettings whose keys get a group
// prefix when the file is a Windows-style ini file ("XServer/" for relay keys, "XClient/" for
// the rest). The configuration file is a property list on every platform (the portal and
// python's plistlib read it), so "native format for a file path" is the plist format
// registered here over PListDocument; Qt's own native format writes INI on Linux.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace HX {

class HxSettings : public QSettings {
public:
    // A property-list file (the daemon's native format for a file path).
    static std::unique_ptr<HxSettings> plistFile(const QString& path);
    // An ini file; keys are qualified.
    static std::unique_ptr<HxSettings> iniFile(const QString& path);
    // The native settings store in system scope: the plist that macOS keeps for the
    // organisation and application, below the system root.
    static std::unique_ptr<HxSettings> systemStore(const QString& organization, const QString& application);
    static QString systemStorePath(const QString& organization, const QString& application);
    // The property list (or, with ini, the ini file) at path, when it can be used: a file that
    // exists but cannot be read or parsed, or an empty property list (what a write cut short
    // leaves), gives nothing and why, so that the caller refuses it rather than writing
    // defaults over it. A file that reads, but whose values of this process a write could not put
    // in it, is given (with those values).
    static std::unique_ptr<HxSettings> openChecked(const QString& path, bool ini, QString* why);

    // Creates an empty property list at path with its final mode when there is no file yet:
    // the daemon runs with a file-creation mask of 0, and QSettings keeps the mode of a file
    // it replaces, so a file made here never becomes writable by others.
    static bool prepareFile(const QString& path, unsigned mode);

    // The registered property-list format.
    static QSettings::Format plistFormat();

    // Why the last property-list write of this thread's sync() could not put its bytes in the
    // file's copy (the failing call's own error, "no space left on device" and the like), and
    // forgets it; "" when it did, or when the write failed before it got that far.
    static QString takeWriteError();

    HxSettings(const QString& path, QSettings::Format format);
    ~HxSettings() override;

    // Hide QSettings' own: every key gets its qualifier first.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    QString getQualifier(const QString& key) const;
};

} // namespace HX
