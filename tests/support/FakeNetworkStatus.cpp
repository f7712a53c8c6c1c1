/*
 * Serves link states from a hash and keeps a list of live watches, which add themselves on
 * construction and remove themselves on destruction. The caller owns a watch, and ending it is
 * what stops its notifications.
 */
#include "support/FakeNetworkStatus.h"

namespace hxtest {

class FakeNetworkStatus::Watch : public HX::NetworkChangeWatch {
public:
    Watch(FakeNetworkStatus* owner, std::function<void()> onChange)
        : owner(owner)
        , onChange(std::move(onChange))
    {
        owner->m_watches.append(this);
    }
    // Reaches into the owner's list, so the FakeNetworkStatus must outlive the watches it gave
    // out.
    ~Watch() override { owner->m_watches.removeOne(this); }

    FakeNetworkStatus* owner;
    std::function<void()> onChange;
};

FakeNetworkStatus::FakeNetworkStatus(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installNetworkStatus(this);
}

FakeNetworkStatus::~FakeNetworkStatus()
{
    if (m_installed)
        HX::installNetworkStatus(nullptr);
}

std::optional<bool> FakeNetworkStatus::linkActive(const QString& name)
{
    const auto it = links.constFind(name);
    // No entry means the link state is unknown, which differs from a stored false.
    if (it == links.constEnd())
        return std::nullopt;
    return *it;
}

std::unique_ptr<HX::NetworkChangeWatch> FakeNetworkStatus::watchChanges(std::function<void()> onChange)
{
    if (refuseWatch)
        return nullptr;
    return std::make_unique<Watch>(this, std::move(onChange));
}

void FakeNetworkStatus::notifyChange()
{
    // Iterates over a copy, so a callback that starts a new watch leaves the loop undisturbed; the
    // new watch is first called at the next change.
    const QList<Watch*> watches = m_watches;
    for (Watch* watch : watches)
        watch->onChange();
}

} // namespace hxtest
