#include "core/foundation/FilesetPropertyTools.h"

#include <QVariantList>

const QString requirementsKey = QStringLiteral("requirements");
const QString platformKey = QStringLiteral("platformCheck");
const QString osxKey = QStringLiteral("osxKey");
const QString windowsKey = QStringLiteral("windows");
const QString linuxKey = QStringLiteral("linux");

namespace {

// The requirement words are strings; "minimumMemory" is followed by a number, which never
// equals a word.
bool holdsWord(const QVariantList& requirements, const QString& word)
{
    for (const QVariant& entry : requirements) {
        if (entry.typeId() == QMetaType::QString && entry.toString() == word)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> FilesetPropertyTools::determineScriptPlatform(const PListDocument& properties)
{
    const QVariantList requirements = properties.value(requirementsKey).toList();
    if (!holdsWord(requirements, platformKey))
        return std::nullopt;
    const bool mac = holdsWord(requirements, osxKey);
    const bool forLinux = holdsWord(requirements, linuxKey);
    if (holdsWord(requirements, windowsKey)) {
        if (mac || forLinux)
            return std::nullopt;
        return windowsKey;
    }
    if (mac)
        return osxKey;
    if (forLinux)
        return linuxKey;
    return std::nullopt;
}

bool FilesetPropertyTools::filesetTypeIsiOS(std::uint32_t type)
{
    switch (type) {
    case PROFILE_FILESET:
    case iTUNES_FILESET:
    case iOS_ENTERPRISE_FILESET:
    case iOS_HOSTED_MEDIA_FILESET:
    case iOS_UPDATE_FILESET:
    case HALVEX_POLICY_FILESET:
    case DDM_CONFIG_FILESET:
        return true;
    default:
        return false;
    }
}

bool FilesetPropertyTools::filesetTypeIsEMM(std::uint32_t type, bool excludePolicyFileset)
{
    return type == EMM_POLICY_FRAGMENT_FILESET || type == PLAY_STORE_FILESET
        || (type == HALVEX_POLICY_FILESET && !excludePolicyFileset);
}
