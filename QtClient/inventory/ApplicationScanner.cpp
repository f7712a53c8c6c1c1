#include "QtClient/inventory/ApplicationScanner.h"

#include "QtClient/inventory/InventorySources.h"

#include "core/foundation/Logger.h"

#include <algorithm>

ApplicationScanner::ApplicationScanner(QObject* parent)
    : InventoryScanner(parent)
    , m_processMonitor(new ProcessMonitor(this))
    , m_usageStatistics(true)
{
}

ApplicationScanner::~ApplicationScanner()
{
    waitForScan();
}

void ApplicationScanner::slotAllowedUserDataCollectionChanged(bool allowed)
{
    if (!allowed) {
        m_usageStatistics = false;
        ProcessMonitor::clear();
        delete m_processMonitor;
        m_processMonitor = nullptr;
    } else if (m_processMonitor == nullptr) {
        m_processMonitor = new ProcessMonitor(this);
        m_usageStatistics = true;
    }
    startScan();
}

HXIMacOSClient ApplicationScanner::runScanner()
{
    JsonObjectList<HXIApplication> applications =
        HX::InventorySources::instance()->installedApplications(futureWatcher());
    sortAndSanitizeApplicationList(applications);
    const bool usage = m_usageStatistics.load();
    LOG_DEBUG("[%1] enrich application information with usage info: %2", "runScanner",
              usage ? QStringLiteral("yes") : QStringLiteral("no"));
    if (usage)
        ProcessMonitor::updateApplicationUsageInfo(&applications);
    HXIMacOSClient record;
    if (!applications.empty())
        record.setApplications(applications);
    return record;
}

void ApplicationScanner::sortAndSanitizeApplicationList(JsonObjectList<HXIApplication>& applications)
{
    auto hashOf = [](const HXIApplication& application) {
        return application.value(QStringLiteral("unique_hash")).toString();
    };
    std::sort(applications.begin(), applications.end(), [&hashOf](const HXIApplication& a, const HXIApplication& b) {
        const QString hashA = hashOf(a);
        const QString hashB = hashOf(b);
        if (hashA != hashB)
            return hashA < hashB;
        return a.getInstall_size() > b.getInstall_size();
    });
    JsonObjectList<HXIApplication> kept;
    kept.reserve(applications.size());
    for (const HXIApplication& application : applications) {
        if (!kept.empty() && hashOf(application) == hashOf(kept.back()) && application.getInstall_size() == 0) {
            LOG_INFO("Duplicate application with name %1 and install size zero has been ignored.", application.getName());
            continue;
        }
        kept.push_back(application);
    }
    applications = std::move(kept);
}
