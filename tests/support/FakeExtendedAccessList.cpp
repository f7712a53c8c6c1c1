/*
 * Keeps access lists in a hash by path: a successful write replaces the list that later reads
 * return, and a scripted error leaves the old one in place.
 */
#include "support/FakeExtendedAccessList.h"

namespace hxtest {

FakeExtendedAccessList::FakeExtendedAccessList(bool install)
    : m_installed(install)
{
    if (m_installed)
        HX::installExtendedAccessList(this);
}

FakeExtendedAccessList::~FakeExtendedAccessList()
{
    if (m_installed)
        HX::installExtendedAccessList(nullptr);
}

std::optional<QList<HX::AccessListEntry>> FakeExtendedAccessList::read(const QString& path)
{
    const auto it = lists.constFind(path);
    // A path stored with an empty list gives that empty list, which is distinct from no value.
    return it == lists.constEnd() ? std::nullopt : std::optional<QList<HX::AccessListEntry>>(*it);
}

int FakeExtendedAccessList::write(const QString& path, const QList<HX::AccessListEntry>& entries)
{
    written.append(path);
    // Each write uses up one scripted result. With {5, 0} the first write returns 5 and the second
    // succeeds.
    const int error = writeErrors.isEmpty() ? 0 : writeErrors.takeFirst();
    if (error == 0)
        lists.insert(path, entries);
    return error;
}

} // namespace hxtest
