#include "QtClient/settings/HxSettings.h"

#include "core/foundation/PListDocument.h"
#include "core/foundation/SystemRoot.h"

#include "core/foundation/FileSystem.h"
#include "core/foundation/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

namespace HX {
namespace {

thread_local QString t_writeError;

bool readPList(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true; // a new, empty file
    const PListDocument document(bytes);
    // A file with entries that read as none is not a property list we can use: QSettings then
    // reports a format error, and the caller refuses it instead of writing defaults over it.
    if (document.isEmpty() && (bytes.contains("<key>") || bytes.startsWith("bplist") || !bytes.contains("<dict")))
        return false;
    for (auto it = document.constBegin(); it != document.constEnd(); ++it)
        map.insert(it.key(), it.value());
    return true;
}

bool writePList(QIODevice& device, const QSettings::SettingsMap& map)
{
    QVariantMap values;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        values.insert(it.key(), it.value());
    const QByteArray bytes = PListDocument(values).toData(true);
    // Flushed here, while the device still tells why: the settings library keeps no error text.
    auto* file = qobject_cast<QFileDevice*>(&device);
    const bool written = device.write(bytes) == bytes.size() && (!file || file->flush());
    if (!written)
        t_writeError = QStringLiteral("writing its new copy: %1").arg(device.errorString());
    return written;
}

} // namespace

QString HxSettings::takeWriteError()
{
    QString error;
    error.swap(t_writeError);
    return error;
}

QSettings::Format HxSettings::plistFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("plist"), readPList, writePList, Qt::CaseSensitive);
    return format;
}

bool HxSettings::prepareFile(const QString& path, unsigned mode)
{
    if (QFileInfo::exists(path))
        return true;
    FileSystem::makeFolderPath(QFileInfo(path).absolutePath(), 0755);
    return SafeFile::write(path, PListDocument().toData(true), static_cast<mode_t>(mode));
}

std::unique_ptr<HxSettings> HxSettings::plistFile(const QString& path)
{
    return std::make_unique<HxSettings>(path, plistFormat());
}

std::unique_ptr<HxSettings> HxSettings::iniFile(const QString& path)
{
    return std::make_unique<HxSettings>(path, QSettings::IniFormat);
}

QString HxSettings::systemStorePath(const QString& organization, const QString& application)
{
    // Where macOS keeps a system-scope store: "/Library/Preferences/com.<organisation>.<app>.plist".
    return systemPath(QStringLiteral("/Library/Preferences/com.") + organization.toLower() + QLatin1Char('.')
                      + application + QStringLiteral(".plist"));
}

std::unique_ptr<HxSettings> HxSettings::systemStore(const QString& organization, const QString& application)
{
    return plistFile(systemStorePath(organization, application));
}

std::unique_ptr<HxSettings> HxSettings::openChecked(const QString& path, bool ini, QString* why)
{
    std::unique_ptr<HxSettings> settings = ini ? iniFile(path) : plistFile(path);
    const QFileInfo file(settings->fileName());
    const bool emptyList = !ini && file.isFile() && file.size() == 0;
    if (settings->status() == QSettings::NoError && !emptyList)
        return settings;
    // The settings objects of a process share the values of a file: a write of them that could not
    // make its lock file or copy (a full volume) leaves them pending, and every later object reports
    // that as an access error though the file reads. Its values are read; the write says why it fails.
    if (settings->status() == QSettings::AccessError && !emptyList && file.isFile()) {
        QFile readable(settings->fileName());
        if (readable.open(QIODevice::ReadOnly))
            return settings;
    }
    QString reason;
    if (file.isDir())
        reason = QStringLiteral("it is a folder, not a file");
    else if (settings->status() == QSettings::AccessError || !file.isReadable())
        reason = QStringLiteral("it cannot be opened for reading");
    else if (emptyList)
        reason = QStringLiteral("it is empty");
    else
        reason = QStringLiteral("it is not a readable property list (damaged, truncated or of another kind)");
    if (why)
        *why = QStringLiteral("cannot read the configuration file %1: %2").arg(settings->fileName(), reason);
    return nullptr;
}

HxSettings::HxSettings(const QString& path, QSettings::Format format)
    : QSettings(path, format)
{
    // No fallbacks: a key lives in this file or nowhere.
    setFallbacksEnabled(false);
}

HxSettings::~HxSettings() = default;

QString HxSettings::getQualifier(const QString& key) const
{
    if (format() != QSettings::IniFormat)
        return {};
    return key.contains(QLatin1String("dravik")) ? QStringLiteral("XServer/") : QStringLiteral("XClient/");
}

QVariant HxSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return QSettings::value(getQualifier(key) + key, defaultValue);
}

bool HxSettings::contains(const QString& key) const
{
    return QSettings::contains(getQualifier(key) + key);
}

void HxSettings::setValue(const QString& key, const QVariant& value)
{
    QSettings::setValue(getQualifier(key) + key, value);
}

void HxSettings::remove(const QString& key)
{
    QSettings::remove(getQualifier(key) + key);
}

} // namespace HX
