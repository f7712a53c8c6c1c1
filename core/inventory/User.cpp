/*
 * Builds a User from two directory lookups, one for the account and one for the "admin" group, and
 * joins them by the record name to decide isAdmin. Attributes arrive as string lists, of which the
 * first entry is taken, and ids pass through decimalId. deleteControlCodes is a separate text
 * helper that initWithUsername does not call.
 */
#include "core/inventory/User.h"

#include "core/foundation/Logger.h"
#include "core/inventory/DirServiceHelper.h"
#include "core/platform/DirectoryServices.h"
#include "core/services/FileAndListHelpers.h"

#include <limits>

namespace {

using namespace HX::DirectoryNames;

// Gives 0 for text that is no decimal number or does not fit 32 signed bits: "-2" gives -2, but
// "4294967294" exceeds 2147483647 and gives 0.
int32_t decimalId(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return 0;
    return int32_t(value);
}

} // namespace

User User::initWithUsername(const QString& userName)
{
    LOG_TRACE("creating a user");
    DirServiceHelper helper;
    const QHash<QString, QStringList> user = helper.attributeDataForNodeOfType(
        kUsers, userName,
        {kRecordName, kUniqueId, kPrimaryGroupId, kRealName, kPicture, kSamAccountName});
    const QHash<QString, QStringList> admin = helper.attributeDataForNodeOfType(
        kGroups, QStringLiteral("admin"), {kRecordName, kMembership});

    User result;
    // Taken from the record, not from the argument: an unknown user keeps an empty name, which in
    // turn keeps isAdmin false.
    result.name = firstOf(user.value(kRecordName));
    result.realName = firstOf(user.value(kRealName));
    result.uid = decimalId(firstOf(user.value(kUniqueId)));
    result.gid = decimalId(firstOf(user.value(kPrimaryGroupId)));
    result.picture = firstOf(user.value(kPicture));
    result.samAccountName = firstOf(user.value(kSamAccountName));
    // Membership lists hold short (record) names. A full name is free text that anyone may
    // give an account, so it never makes its holder an administrator.
    result.isAdmin = !result.name.isEmpty() && admin.value(kMembership).contains(result.name);
    LOG_TRACE("finished creating user, %1", result.description());
    return result;
}

QString User::description() const
{
    // Joined, not formatted: names are outside text and may hold "%N" markers.
    return QStringLiteral("Name:") + name + QStringLiteral("\nDisplayName:") + realName
           + QStringLiteral("\nsAMAccountName:") + samAccountName + QStringLiteral("\nUID, GID: ")
           + QString::number(uid) + QStringLiteral(", ") + QString::number(gid) + QStringLiteral("\nAdmin=")
           + toArg(isAdmin);
}

QString deleteControlCodes(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Tab (9), newline (10) and DEL (127) go, so "a", tab, "b" becomes "ab". Surrogate halves
        // lie far above 127, so characters outside the basic plane stay whole.
        if (c.unicode() >= 32 && c.unicode() != 127)
            result.append(c);
    }
    if (result != text)
        LOG_DEBUG("[%1] stripped control codes, result string: %2", "deleteControlCodes", result);
    return result;
}
