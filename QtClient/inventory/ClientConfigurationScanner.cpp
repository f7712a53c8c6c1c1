#include "QtClient/inventory/ClientConfigurationScanner.h"

#include "QtClient/inventory/InventorySources.h"
#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"

#include <QMutexLocker>

ClientConfigurationScanner::ClientConfigurationScanner(QObject* parent)
    : InventoryScanner(parent)
{
}

ClientConfigurationScanner::~ClientConfigurationScanner()
{
    waitForScan();
}

bool ClientConfigurationScanner::expressDelivery() const
{
    return true;
}

JsonObjectList<HXIDravikSource> ClientConfigurationScanner::gatherDravikSourceList()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    const QString unset = HX::PrefManager::HostSetting::unsetValue(HX::PrefManager::HostSetting::Relay);
    JsonObjectList<HXIDravikSource> sources;
    QMutexLocker lock(&HX::PrefManager::configLock());
    for (std::size_t slot = 0; slot < prefs->dravikRelays.size(); ++slot) {
        const HX::PrefManager::Dravik& relay = prefs->dravikRelays[slot];
        if (relay.host.value == unset)
            continue;
        HXIDravikSource source;
        source.setAddress(relay.host.value);
        source.setPort(relay.port);
        source.setOrder_number(qint64(slot) + 1);
        sources.push_back(source);
    }
    return sources;
}

HXIMacOSClient ClientConfigurationScanner::runScanner()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    HXIMacOSClient record;
    record.setDravik_source(gatherDravikSourceList());
    bool vncManaged = false;
    bool vncPromptClient = false;
    {
        QMutexLocker lock(&HX::PrefManager::configLock());
        record.setServer_address(prefs->server.value);
        record.setRoute_messages_is_used(prefs->dravikRouting);
        vncManaged = prefs->vncManaged;
        vncPromptClient = prefs->vncPromptClient;
    }
    const HX::UpstreamState upstream = HX::InventorySources::instance()->upstream();
    record.setCurrent_upstream_host(upstream.host);
    record.setCurrent_upstream_port(upstream.port);
    record.setCurrent_messaging_upstream(upstream.messagingUpstream);

    using Policy = HXIDesktopClient::ERemote_access_policy;
    record.setRemote_access_policy(!vncManaged      ? Policy::NoAccess
                                   : vncPromptClient ? Policy::AttendedAccessOnly
                                                     : Policy::UnattendedAccess);
    return record;
}
