/*
 * Takes a fresh model in update() and serves its lists to QML as rows of plain maps, built anew at
 * each read of a property.
 */
#include "portal/src/screens/home/VppInvites.h"

#include <algorithm>

namespace {

void sortByName(QList<VppOrganization>& organizations)
{
    // Lower-casing both sides puts "beta" before "Gamma"; the stable sort leaves equal names in
    // the order they came.
    std::stable_sort(organizations.begin(), organizations.end(), [](const VppOrganization& a, const VppOrganization& b) {
        return a.organizationName.toLower().compare(b.organizationName.toLower(), Qt::CaseSensitive) < 0;
    });
}

} // namespace

void VppInvites::update(VppInvitesModel model)
{
    sortByName(model.activeInvitations);
    sortByName(model.retiredOrganizations);
    m_model = std::move(model);
    Q_EMIT changed();
}

QVariantList VppInvites::rows(const QList<VppOrganization>& organizations)
{
    QVariantList out;
    for (const auto& organization : organizations)
        out.append(QVariantMap{{"organizationName", organization.organizationName}, {"inviteUrl", organization.inviteUrl}});
    return out;
}
