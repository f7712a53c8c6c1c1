#include "core/inventory/CustomFieldCmdLineScanner.h"

#include "core/foundation/Logger.h"
#include "core/foundation/ProcessFlags.h"
#include "core/foundation/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QSettings>

const QLatin1String CUSTOM_FIELD_UPDATE_TIME("updateTime");
const QLatin1String CUSTOM_FIELD_EXIT_CODE("exitCode");
const QLatin1String CUSTOM_FIELD_VALUE("value");
const QLatin1String CUSTOM_FIELD_STATUS("status");

CustomFieldCmdLineScanner::CustomFieldCmdLineScanner(QObject* parent, const QString& customDataFilePath)
    : InventoryScanner(parent), m_customDataFilePath(customDataFilePath), m_watcher(new QFileSystemWatcher(this))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CustomFieldCmdLineScanner::fileChanged);
    // Queued: the base is done with the run that announced itself.
    connect(
        this, &InventoryScanner::dataScanned, this,
        [this] {
            if (!m_rescanPending)
                return;
            m_rescanPending = false;
            fileChanged();
        },
        Qt::QueuedConnection);
    if (QFileInfo::exists(m_customDataFilePath)) {
        const bool added = m_watcher->addPath(m_customDataFilePath);
        if (added)
            LOG_DEBUG("adding watcher to custom file result = %1", 1);
        else
            LOG_FATAL("adding watcher to custom file result = %1", 0);
    }
}

CustomFieldCmdLineScanner::~CustomFieldCmdLineScanner() { waitForScan(); }

void CustomFieldCmdLineScanner::setFieldList(const CustomFieldList& list)
{
    QMutexLocker lock(&m_mutex);
    m_fieldList = list;
}

void CustomFieldCmdLineScanner::createEmptyValues(QSettings& settings, const QStringList& keys)
{
    for (const QString& key : keys)
        settings.setValue(key, QVariant());
}

void CustomFieldCmdLineScanner::watchFile()
{
    // A file that was replaced or newly made is watched from now on; a watched one stays.
    if (QFileInfo::exists(m_customDataFilePath) && !m_watcher->files().contains(m_customDataFilePath))
        m_watcher->addPath(m_customDataFilePath);
}

void CustomFieldCmdLineScanner::fileChanged()
{
    // A file replaced by its writer drops out of the watch list (also on a late event about the
    // file it replaced): watch the one now at the path at once.
    watchFile();
    // A change during a run may come after the run read the file: it is not lost.
    if (!startScan())
        m_rescanPending = true;
}

HXIMacOSClient CustomFieldCmdLineScanner::runScanner()
{
    HXIMacOSClient result;
    const bool existed = QFileInfo::exists(m_customDataFilePath);
    if (!existed) {
        // Owner-only from the start; the settings keep the mode of the file they rewrite.
        HX::SafeFile::write(m_customDataFilePath, QByteArray(), 0600);
    }
    {
        QSettings settings(m_customDataFilePath, QSettings::IniFormat);
        // The settings read a file they may not open as an empty one: every value would look
        // removed. Count that as the access error it is.
        QFile probe(m_customDataFilePath);
        const bool readable = !existed || probe.open(QIODevice::ReadOnly);
        probe.close();
        if (!readable || settings.status() != QSettings::NoError) {
            LOG_FATAL("%1 %2", "Error reading custom data file.",
                      !readable || settings.status() == QSettings::AccessError ? "Access error." : "File format error.");
        } else if (existed) {
            result = readNewCustomFieldValues(settings);
            for (const QString& key : defaultOldCF())
                result.insert(key, settings.value(key));
        } else {
            createEmptyValues(settings, defaultOldCF());
            settings.sync();
            QFile::setPermissions(m_customDataFilePath, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // The watcher belongs to the scanner's thread; this runs on a pool thread.
    QMetaObject::invokeMethod(this, [this] { watchFile(); }, Qt::QueuedConnection);
    return result;
}

HXIMacOSClient CustomFieldCmdLineScanner::readNewCustomFieldValues(QSettings& settings)
{
    CustomFieldList fields;
    {
        QMutexLocker lock(&m_mutex);
        fields = m_fieldList;
    }
    QVariantMap records;
    for (const QSharedPointer<CustomField>& field : fields) {
        const QString name = field->fieldName();
        if (field->provider() != CustomField::Provider::ClientCommandLine || !settings.contains(name))
            continue;
        QVariantMap record;
        record.insert(CUSTOM_FIELD_UPDATE_TIME,
                      QDateTime::fromMSecsSinceEpoch(currentTimeMs(), Qt::UTC).toString(Qt::ISODate));
        record.insert(CUSTOM_FIELD_EXIT_CODE, QVariant());
        const QVariant read = settings.value(name);
        QVariant value = read;
        const int status = field->convertAndValidateValue(value);
        record.insert(CUSTOM_FIELD_VALUE, value);
        record.insert(CUSTOM_FIELD_STATUS, status);
        if (status == CustomFieldStatusValueNotAcceptable)
            LOG_FATAL("Custom Field value is not acceptable, name: %1, type: %2, value: %3", name,
                      ComponentField::stringFromType(field->dataType().type()), read.toString());
        else if (status == CustomFieldStatusConversionError)
            LOG_FATAL("Custom Field value conversion failed, name: %1, type: %2", name,
                      ComponentField::stringFromType(field->dataType().type()));
        records.insert(name, record);
    }
    HXIMacOSClient result;
    result.initFromVariant(QVariantMap{{QStringLiteral("CustomFields"), records}});
    return result;
}
