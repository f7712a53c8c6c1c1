/*
 * Stores the revision pointer without owning it; verification does nothing unless a subclass
 * overrides it.
 */
#include "QtClient/ThirdPartyPackageManager.h"

#include "QtClient/FilesetContainer.h"

ThirdPartyPackageManager::ThirdPartyPackageManager(HX::FilesetContainer* revision)
    : revision(revision)
{
}

ThirdPartyPackageManager::~ThirdPartyPackageManager() = default;

void ThirdPartyPackageManager::verifyFileset()
{
}
