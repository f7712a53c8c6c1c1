#pragma once
// Reports the custom fields of provider "Client Command Line" from the file custom.ini (the
// values the daemon's "-writecustomfield" option stores), checked against their definitions,
// and the four legacy keys of that file. Creates the file when it is missing and scans again
// whenever it changes, also when the change came while a scan was running.

#include "core/inventory/CustomFieldList.h"
#include "core/inventory/InventoryScanner.h"

#include <QMutex>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QSettings;

// The keys of one reported value record (both custom-field scanners).
extern const QLatin1String CUSTOM_FIELD_UPDATE_TIME;
extern const QLatin1String CUSTOM_FIELD_EXIT_CODE;
extern const QLatin1String CUSTOM_FIELD_VALUE;
extern const QLatin1String CUSTOM_FIELD_STATUS;

class CustomFieldCmdLineScanner : public InventoryScanner {
    Q_OBJECT
public:
    CustomFieldCmdLineScanner(QObject* parent, const QString& customDataFilePath);
    ~CustomFieldCmdLineScanner() override;

    void setFieldList(const CustomFieldList& list);
    HXIMacOSClient runScanner() override;
    HXIMacOSClient readNewCustomFieldValues(QSettings& settings);
    static void createEmptyValues(QSettings& settings, const QStringList& keys);

private:
    void watchFile();
    void fileChanged();

    QString m_customDataFilePath;
    QFileSystemWatcher* m_watcher = nullptr;
    CustomFieldList m_fieldList;
    QMutex m_mutex;
    // A change came while a scan was running: one more scan follows it.
    bool m_rescanPending = false;
};
