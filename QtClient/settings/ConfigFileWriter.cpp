#include "QtClient/settings/ConfigFileWriter.h"

#include "QtClient/settings/HxSettings.h"
#include "QtClient/settings/StatusPasswordFile.h"

#include "core/foundation/Logger.h"

#include <QMutexLocker>

#include <memory>

namespace HX {

bool ConfigFileWriter::hand(Values values)
{
    QMutexLocker lock(&m_mutex);
    m_pending = std::move(values);
    if (m_writing)
        return false;
    m_writing = true;
    return true;
}

bool ConfigFileWriter::write()
{
    bool written = true;
    for (;;) {
        std::optional<Values> next;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_pending) {
                m_writing = false;
                return written;
            }
            next.swap(m_pending);
        }
        written = writeOnce(*next);
    }
}

bool ConfigFileWriter::behind() const
{
    QMutexLocker lock(&m_mutex);
    return m_writing || m_pending.has_value();
}

bool ConfigFileWriter::writeOnce(const Values& values)
{
    if (!values.ini)
        HxSettings::prepareFile(values.path, 0644);
    QString why;
    std::unique_ptr<HxSettings> settings = HxSettings::openChecked(values.path, values.ini, &why);
    if (!settings || !settings->isWritable()) {
        if (!why.isEmpty())
            LOG_FATAL("PrefManager: %1", why);
        LOG_FATAL("PrefManager: settings are not writable.");
        return false;
    }
    for (const auto& [key, value] : values.entries)
        settings->setValue(key, value);
    // Every account may read the configuration file (the portal does): the status password goes
    // to a file of the daemon's alone, and only once it is safe there does it leave this one.
    const QString passwordFile = StatusPasswordFile::pathFor(settings->fileName());
    QString passwordError;
    if (!StatusPasswordFile::write(passwordFile, values.statusPassword, &passwordError)) {
        LOG_FATAL("PrefManager: cannot keep the status password in %1: %2", passwordFile, passwordError);
        return false;
    }
    settings->remove(QStringLiteral("hxPassword"));
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        LOG_FATAL("PrefManager: settings are not writable.");
        return false;
    }
    return true;
}

} // namespace HX
