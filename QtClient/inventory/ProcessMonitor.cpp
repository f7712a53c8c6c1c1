#include "QtClient/inventory/ProcessMonitor.h"

#include "QtClient/inventory/AppUsageStorage.h"
#include "QtClient/settings/PathTool.h"

#include "core/foundation/Logger.h"

#include <QFileInfo>

ProcessMonitor::ProcessMonitor(QObject* parent)
    : QObject(parent)
{
}

void ProcessMonitor::clear()
{
    const QString path = HX::PathTool::getAppUsageDbFilePath();
    if (!QFileInfo::exists(path))
        return;
    LOG_DEBUG("clearing application usage database %1", path);
    AppUsageStorage storage;
    if (!storage.connectToDB(path) || !storage.clearUsage())
        LOG_FATAL("Could not clear the Software Usage database %1", path);
}

bool ProcessMonitor::updateApplicationUsageInfo(JsonObjectList<HXIApplication>* applications)
{
    AppUsageStorage storage;
    if (!storage.connectToDB(HX::PathTool::getAppUsageDbFilePath())) {
        LOG_FATAL("Could not connect to Software Usage database - can't monitor.");
        return false;
    }
    if (applications == nullptr)
        return true;
    for (HXIApplication& application : *applications)
        storage.getApplicationUsageStatistics(application.getPath()).applyTo(application);
    return true;
}
