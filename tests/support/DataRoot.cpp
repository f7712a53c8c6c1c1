/*
 * Swaps the shared PrefManager's dataRootPath on construction and restores it on destruction, so
 * nested objects must end in reverse order of their creation.
 */
#include "support/DataRoot.h"

#include "QtClient/settings/PrefManager.h"

#include "core/foundation/HXSingleton.h"
#include "core/foundation/SystemRoot.h"

namespace hxtest {

DataRoot::DataRoot()
{
    HX::PrefManager* prefs = HX::HXSingleton<HX::PrefManager>::instance();
    m_old = prefs->dataRootPath;
    prefs->dataRootPath = HX::systemPath(QStringLiteral("/private/var/Halvex"));
}

DataRoot::~DataRoot() { HX::HXSingleton<HX::PrefManager>::instance()->dataRootPath = m_old; }

} // namespace hxtest
