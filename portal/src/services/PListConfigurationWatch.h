#pragma once
// One watch of the daemon's configuration file: its folder and the file itself are watched;
// every change of the file (written, replaced, created, deleted, moved) delivers a fresh
// configuration read from it. Ends when destroyed.

#include "portal/src/services/AppConfigurationService.h"
#include "portal/src/services/HxcldAppConfiguration.h"

#include <QDateTime>
#include <QFileSystemWatcher>

#include <functional>

class PListConfigurationWatch : public ConfigurationWatch {
    Q_OBJECT
public:
    PListConfigurationWatch(const QString& filePath, std::function<HxcldAppConfiguration()> read);

private:
    void onFolderChanged();
    void onFileChanged(const QString& path);
    void deliver();
    void watchFile();

    QString m_path;
    std::function<HxcldAppConfiguration()> m_read;
    QFileSystemWatcher m_watcher;
    // What the folder event last saw of the file, so events for other files are ignored.
    bool m_existed = false;
    QDateTime m_modified;
    qint64 m_size = -1;
    qint64 m_inode = -1;
};
