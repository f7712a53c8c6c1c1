#pragma once
// Network status for tests: the primary interface, link states and Wi-Fi names set here, and
// change notifications sent by notifyChange(). Installed while it lives (construct with
// install = false to use it directly). Main thread.

#include "core/platform/NetworkStatus.h"

#include <QHash>
#include <QList>

namespace hxtest {

class FakeNetworkStatus : public HX::NetworkStatus {
public:
    explicit FakeNetworkStatus(bool install = true);
    ~FakeNetworkStatus() override;

    QString primary;                            // null: no primary interface
    QHash<QString, bool> links;                 // absent: no link state
    QHash<QString, QString> wifiNames;          // absent: no Wi-Fi network
    bool refuseWatch = false;                   // watchChanges gives no watch

    QString primaryInterface() override { return primary; }
    std::optional<bool> linkActive(const QString& name) override;
    QString wirelessNetworkName(const QString& name) override { return wifiNames.value(name); }
    std::unique_ptr<HX::NetworkChangeWatch> watchChanges(std::function<void()> onChange) override;

    // Calls every live watch's callback once.
    void notifyChange();
    int liveWatches() const { return int(m_watches.size()); }

private:
    class Watch;
    bool m_installed;
    QList<Watch*> m_watches;
};

} // namespace hxtest
